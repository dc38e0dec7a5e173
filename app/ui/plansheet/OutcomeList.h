#pragma once

#include <vector>

#include "app/ui/kit/PaintedRowList.h"
#include "app/ui/kit/PaintedRows.h"
#include "core/execution/ItemResult.h"

namespace qm {

class Localizer;

// The outcome of every finished item, one row each in the order given: the outcome's symbol in
// its colour, the item's name on one line and what happened, wrapped to its full height. It
// grows with its rows up to 220 px and scrolls beyond. Each row reads "name: what happened".
class OutcomeList final : public PaintedRowList {
    Q_OBJECT

public:
    // Roles of a row: its name (DisplayRole), its outcome's text and symbol name.
    enum Role { outcomeTextRole = Qt::UserRole + 1, symbolRole };
    static constexpr int maximumHeight = 220;

    explicit OutcomeList(Localizer& localizer, QWidget* parent = nullptr);

    // Shows the results: results that only add to those shown are appended and the newest is
    // scrolled into view; any others replace the rows, shown from the first.
    void setResults(const std::vector<ItemResult>& results);
    int rowCount() const;

private:
    struct Row;
    class Painter;

    Localizer& localizer_;
    PaintedRows<Row>* rows_;
};

}  // namespace qm
