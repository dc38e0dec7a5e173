#pragma once

#include <QWidget>

#include "app/model/ExecutionProgress.h"

class QLabel;
class QProgressBar;

namespace qm {

class AppModel;
class OutcomeList;
class ThemedButton;

// The sheet while a confirmed plan runs: a bar that moves one step per finished item, the item
// in hand ("Item 3 of 5: … — checking again, then move to trash", else "Finishing…"), the
// outcomes so far, and Cancel Remaining, which stops the run after the item in hand.
class ExecutionProgressView final : public QWidget {
    Q_OBJECT

public:
    ExecutionProgressView(AppModel& model, const ExecutionProgress& progress, QWidget* parent = nullptr);

    // Shows the run as the model last published it. Only what is shown is kept (never the plan or
    // the results), and the outcome list only appends, so each step costs the same however long
    // the run.
    void setProgress(const ExecutionProgress& progress);

    QLabel& titleLabel() { return *title_; }
    QProgressBar& bar() { return *bar_; }
    QLabel& currentLabel() { return *currentLine_; }
    OutcomeList& outcomes() { return *outcomes_; }
    QLabel& stoppingLabel() { return *stopping_; }
    ThemedButton& cancelRemainingButton() { return *cancel_; }

private:
    void refresh();

    AppModel& model_;
    int itemCount_ = 0;
    int doneCount_ = 0;
    std::optional<PlanItem> current_;
    bool cancelRequested_ = false;
    QLabel* title_;
    QProgressBar* bar_;
    QLabel* currentLine_;
    OutcomeList* outcomes_;
    QLabel* stopping_;
    ThemedButton* cancel_;
};

}  // namespace qm
