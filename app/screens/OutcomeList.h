#pragma once

#include <vector>

#include <QListView>

#include "core/execution/ItemResult.h"

namespace qm {

class Localizer;

// The outcome of every finished item, one row each in the order given: the outcome's symbol in
// its colour, the item's name on one line and what happened, wrapped to its full height. It
// grows with its rows up to 220 px and scrolls beyond. Rows are painted, not widgets, so a run
// of thousands of items costs nothing while it goes.
class OutcomeList final : public QListView {
    Q_OBJECT

public:
    // Roles of a row: its name (DisplayRole), its outcome's text and symbol name.
    enum Role { outcomeTextRole = Qt::UserRole + 1, symbolRole };
    static constexpr int maximumHeight = 220;

    explicit OutcomeList(Localizer& localizer, QWidget* parent = nullptr);

    // Shows the results; results that only add to those shown are appended.
    void setResults(const std::vector<ItemResult>& results);
    int rowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    class Rows;
    class Painter;

    Rows* rows_;
};

}  // namespace qm
