/*
 * Hosts one stage widget at a time for the model's plan flow and swaps it as the flow moves on.
 * Two model signals lead to follow(), which compares the flow's identity with that of the stage on
 * screen, then either passes new values to that stage or builds its successor. Each swap moves the
 * focus and refits the height; later layout requests refit it again through event(). reject() only
 * asks the model to end the flow and never hides the dialog itself.
 */
#include "app/ui/plansheet/PlanSheet.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/plansheet/CheckingView.h"
#include "app/ui/plansheet/ExecutionProgressView.h"
#include "app/ui/plansheet/PlanReview.h"
#include "app/ui/plansheet/ResultsView.h"
#include "core/catalog/L.h"

namespace qm {

PlanSheet::PlanSheet(AppModel& model, SettingsLinks& links, QWidget* parent)
    : QDialog(parent), model_(model), links_(links) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(model_.localizer().qtext(L::app::name()));
    setFixedWidth(sheetWidth);
    setMinimumHeight(minimumSheetHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Theme::white());
    setPalette(white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // follow() also runs once by hand below, as the flow may already be open when the sheet is
    // made.
    for (auto signal : {&AppModel::flowChanged, &AppModel::runProgressChanged})
        connect(&model_, signal, this, &PlanSheet::follow);
    follow();
}

CheckingView* PlanSheet::checkingView() const { return qobject_cast<CheckingView*>(stage_); }
PlanReview* PlanSheet::review() const { return qobject_cast<PlanReview*>(stage_); }
ExecutionProgressView* PlanSheet::progressView() const { return qobject_cast<ExecutionProgressView*>(stage_); }
ResultsView* PlanSheet::resultsView() const { return qobject_cast<ResultsView*>(stage_); }

void PlanSheet::follow() {
    const auto& flow = model_.flow();
    if (!flow) return;
    const std::string identity = flow->identity();
    // The identity must differ between kinds of stage, since the branches below use the cast stage
    // without a null check.
    const bool same = stage_ != nullptr && identity == stageIdentity_;
    QWidget* next = nullptr;
    if (const auto* preparing = std::get_if<PlanFlow::Preparing>(&flow->value)) {
        if (same) return checkingView()->setCount(preparing->count);
        next = new CheckingView(model_.localizer(), preparing->count);
    } else if (const auto* review = std::get_if<PlanFlow::Review>(&flow->value)) {
        std::optional<QString> note;
        if (review->note) note = model_.localizer().qtext(*review->note);
        // A note on the same plan keeps the review as the user left it (refused items folded).
        if (same) return this->review()->setNote(note);
        next = new PlanReview(model_, review->plan, note);
    } else if (const auto* running = std::get_if<PlanFlow::Running>(&flow->value)) {
        if (same) return progressView()->setProgress(running->progress);
        next = new ExecutionProgressView(model_, running->progress);
    } else if (const auto* done = std::get_if<PlanFlow::Done>(&flow->value)) {
        // A finished run may carry no plan; ResultsView reads the plan only while it is built, so
        // a shared empty one will do.
        static const DeletionPlan noPlan;
        next = new ResultsView(model_, links_, done->report, done->plan ? *done->plan : noPlan, done->reportURL,
                               done->reportProblem);
    }
    if (stage_ != nullptr) {
        layout()->removeWidget(stage_);
        // Later: the stage may be the sender of the change being followed.
        stage_->hide();
        stage_->deleteLater();
    }
    stage_ = next;
    stageIdentity_ = identity;
    layout()->addWidget(stage_);
    stage_->show();
    focusFirstControl();
    fitHeight();
}

void PlanSheet::focusFirstControl() {
    // The focus left with the stage it was in; the new one starts at its first control that is
    // not a list (a list in hand frames its first row, which reads as a choice made).
    for (QWidget* widget = stage_->nextInFocusChain(); widget != stage_; widget = widget->nextInFocusChain()) {
        // The chain runs through the whole window, hence the ancestor test; isVisibleTo() also
        // works before the sheet itself is shown, as on the first call from the constructor.
        if (stage_->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(stage_) && qobject_cast<QAbstractItemView*>(widget) == nullptr) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void PlanSheet::fitHeight() {
    QLayout* column = layout();
    int height =
        column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth) : column->totalSizeHint().height();
    // Never taller than its room: its long lists give way and scroll.
    if (room_) {
        height = std::min(height, *room_);
    } else if (parentWidget()) {
        height = std::min(height, parentWidget()->window()->height());
    }
    // The minimum wins over the room: a stage wanting 900 px in a room of 600 gets 600, one
    // wanting 180 gets 260, and a room of 200 still gives 260.
    resize(sheetWidth, std::max(height, minimumSheetHeight));
    column->activate();
}

void PlanSheet::setRoom(int height) {
    room_ = height;
    fitHeight();
}

bool PlanSheet::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A stage that grows or shrinks in place leads to a layout request; the base class handles it
    // first, then the sheet is measured anew.
    if (event->type() == QEvent::LayoutRequest) fitHeight();
    return handled;
}

void PlanSheet::reject() {
    if (!model_.flow()) return;
    const auto& stage = model_.flow()->value;
    if (std::holds_alternative<PlanFlow::Review>(stage) || std::holds_alternative<PlanFlow::Done>(stage)) {
        model_.closeFlow();
    }
}

// QDialog's own handler would call reject(), which ends the flow in the review and the results.
void PlanSheet::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace qm
