#pragma once

#include <optional>
#include <string>

#include <QDialog>

namespace qm {

class AppModel;
class CheckingView;
class ExecutionProgressView;
class PlanReview;
class ResultsView;
class SettingsLinks;

// The window-modal sheet of the deletion plan, open exactly while the model has a plan flow: it
// shows the stage the flow is at (checking, review, progress, results), 720 px wide and at least
// 260 px high, white whatever the desktop's theme. Only the model ends a flow: the window's close
// button never does, and Escape acts as the review's Cancel and the results' Done and does nothing
// while the plan is checked or run. No button is an automatic default, so Return never confirms a
// plan; the results' Done is the one default button.
class PlanSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 720;
    static constexpr int minimumSheetHeight = 260;

    PlanSheet(AppModel& model, SettingsLinks& links, QWidget* parent);

    // The stage shown; exactly one is not null while a flow is open.
    CheckingView* checkingView() const;
    PlanReview* review() const;
    ExecutionProgressView* progressView() const;
    ResultsView* resultsView() const;

    // The height the sheet may take where it hangs on its window; it fits into it now and at
    // every change of its stage. Until set, the whole height of the window it sits on.
    void setRoom(int height);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Shows the model's flow: the same stage is updated in place, a new one replaces it.
    void follow();
    void focusFirstControl();
    void fitHeight();

    AppModel& model_;
    SettingsLinks& links_;
    QWidget* stage_ = nullptr;
    std::string stageIdentity_;
    std::optional<int> room_;
};

}  // namespace qm
