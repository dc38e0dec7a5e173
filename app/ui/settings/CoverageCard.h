#pragma once

#include "app/ui/kit/Card.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class SymbolTextLabel;

// Every location the last (or running) scan looked at with its outcome, then every source that
// failed with its message, in the order of the sources' identifiers. Follows the results live.
class CoverageCard final : public Card {
    Q_OBJECT

public:
    explicit CoverageCard(AppModel& model, QWidget* parent = nullptr);

    QLabel& emptyLabel() const { return *empty_; }
    // The location and status texts of each row, then each failure line, as shown.
    QStringList rowTexts() const;
    QStringList failureTexts() const;

private:
    void refresh();

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* empty_;
    QVBoxLayout* rows_;
    QVBoxLayout* failures_;
};

}  // namespace qm
