#pragma once

#include <optional>

#include <QWidget>

#include "core/execution/DeletionPlan.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace qm {

class AppModel;
class MethodPicker;
class PlanItemList;
class SymbolTextLabel;
class ThemedButton;

// The review of one deletion plan, exactly as it will be executed: its header and note, the
// method of its files and folders, its items, what it leaves out and why, the programs that hold
// items back, what it frees and how the user is asked, the cleanup brake, and Cancel or Confirm.
// It never edits the plan; a method change, a new check or a confirmation goes to the model,
// which shows a new review or the run. What it reads of the model (results, Always keep list,
// brake, pending approval) is followed while it is shown.
class PlanReview final : public QWidget {
    Q_OBJECT

public:
    // The refusals scroll past this height, as the outcome list does.
    static constexpr int maximumRejectedHeight = 220;

    PlanReview(AppModel& model, DeletionPlan plan, std::optional<QString> note, QWidget* parent = nullptr);

    const DeletionPlan& plan() const { return plan_; }
    // The model's note on the plan, rendered; none hides it.
    void setNote(std::optional<QString> note);

    // Whether the refused items are unfolded; each new review starts unfolded.
    bool showsRejected() const { return showRejected_; }

    QLabel& noteLabel();
    MethodPicker& methodPicker() { return *picker_; }
    QLabel& singleMethodNote() { return *singleMethodNote_; }
    PlanItemList& itemList() { return *items_; }
    QToolButton& rejectedDisclosure() { return *rejectedToggle_; }
    QLabel& rejectedList() { return *rejectedList_; }
    QLabel& appsRunningWarning();
    ThemedButton& quitAndCheckAgainButton() { return *quitApps_; }
    QLabel& hostRunningWarning();
    QLabel& summaryLabel() { return *summary_; }
    QLabel& trashNote() { return *trashNote_; }
    QLabel& linkedOutsideNote() { return *linkedOutsideNote_; }
    QLabel& authenticationNote() { return *authentication_; }
    QLabel& brakeReason();
    QLabel& brakeHint() { return *brakeHint_; }
    ThemedButton& cancelButton() { return *cancel_; }
    ThemedButton& confirmButton() { return *confirm_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeMethodArea();
    QWidget* makeRejected();
    QWidget* makeWarningRow(SymbolTextLabel*& warning, ThemedButton*& button);
    QWidget* makeButtonRow();
    // Draws what the model says the review shows now.
    void refresh();
    void refreshItems();

    AppModel& model_;
    const DeletionPlan plan_;
    std::optional<QString> note_;
    bool showRejected_ = true;

    QLabel* title_;
    QLabel* immutableNote_;
    SymbolTextLabel* noteLabel_;
    SymbolTextLabel* pluginTrashOnly_;
    QWidget* methodRow_;
    QLabel* methodLabel_;
    MethodPicker* picker_;
    QLabel* singleMethodNote_;
    PlanItemList* items_;
    QWidget* rejected_;
    QToolButton* rejectedToggle_;
    QLabel* rejectedList_;
    QScrollArea* rejectedArea_;
    QWidget* hostRow_;
    SymbolTextLabel* hostWarning_;
    ThemedButton* hostCheckAgain_;
    QWidget* appsRow_;
    SymbolTextLabel* appsWarning_;
    ThemedButton* quitApps_;
    QLabel* summary_;
    QLabel* trashNote_;
    QLabel* linkedOutsideNote_;
    QLabel* protection_;
    QLabel* authentication_;
    SymbolTextLabel* brakeReason_;
    QLabel* brakeHint_;
    ThemedButton* cancel_;
    ThemedButton* confirm_;
};

}  // namespace qm
