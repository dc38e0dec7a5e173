/*
 * Shows a fixed plan and keeps the view in step with the model. The constructor builds every
 * widget once, mostly without text; refresh() then derives a PlanReviewContent from the model and
 * the plan and writes all texts, visibility and enabled states from it. Model signals lead back to
 * refresh(), so no widget state has to be patched piecemeal. User actions go the other way,
 * straight to the model with the plan as argument. The item rows are filled apart from this, by
 * refreshItems(), because they depend only on the plan, the brake and the language.
 */
#include "app/ui/plansheet/PlanReview.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/PlanReviewContent.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/MethodPicker.h"
#include "app/ui/plansheet/PlanItemList.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Scrolls its label once the label is taller than `most`, and is as tall as the label until then,
// so a long list of refusals never pushes the summary and the buttons off the screen.
class BoundedText final : public QScrollArea {
public:
    // setWidget() takes ownership of the label and switches on its background filling, so
    // switching that off has to come afterwards for the sheet to show through. With the horizontal
    // bar off and the widget resizable, the label wraps to the viewport's width.
    BoundedText(QLabel* label, int most) : label_(label), most_(most) {
        setWidget(label);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
        label->setAutoFillBackground(false);
    }

    // As tall as the label, at most `most`; a sheet held to its window may take it down to a
    // few lines.
    void fit() {
        // The wrapped height depends on the width, which may still be zero before the first
        // layout; heightForWidth() is then asked for 1 px instead.
        const int width = std::max(viewport()->width(), 1);
        // A label without text has no height for a width (Qt answers -1): it needs none.
        const int needed = std::max(label_->heightForWidth(width), 0);
        // With a limit of 220 and lines of 15 px, a label needing 500 gets a maximum of 220 and a
        // minimum of 45, while one needing 40 gets 40 for both and one needing 0 takes no height.
        setMaximumHeight(std::min(most_, needed));
        setMinimumHeight(std::min(needed, 3 * label_->fontMetrics().lineSpacing()));
        updateGeometry();
    }

    // The height is the maximum that fit() last set, so the hint follows the text only after fit()
    // has run.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }

protected:
    // A new width wraps the text differently, so the limits are worked out again.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    QLabel* label_;
    int most_;
};

// The symbol labels of the review wrap, since their messages can be longer than one line.
SymbolTextLabel* symbolText(const std::string& symbol, const QFont& font, const QColor& colour) {
    auto* label = new SymbolTextLabel(symbol, font, colour);
    label->setWraps(true);
    return label;
}

}  // namespace

// The rows and buttons that start as null are assigned by makeWarningRow() further down; they must
// exist before their signals are connected and before the first refresh().
PlanReview::PlanReview(AppModel& model, DeletionPlan plan, std::optional<QString> note, QWidget* parent)
    : QWidget(parent),
      model_(model),
      plan_(std::move(plan)),
      note_(std::move(note)),
      title_(screenText(Theme::titleFont(), Theme::ink())),
      immutableNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      noteLabel_(symbolText("exclamationmark.triangle", Theme::bodyFont(), Theme::amber())),
      pluginTrashOnly_(symbolText("trash", Theme::captionFont(), Theme::secondaryText())),
      methodRow_(new QWidget),
      methodLabel_(screenText(Theme::bodyFont(), Theme::ink(), TextWrap::oneLine)),
      picker_(new MethodPicker),
      singleMethodNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      items_(new PlanItemList(model.localizer(), model.user().homeDirectory)),
      rejected_(new QWidget),
      rejectedToggle_(new QToolButton),
      rejectedList_(screenText(Theme::captionFont(), Theme::secondaryText())),
      rejectedArea_(new BoundedText(rejectedList_, maximumRejectedHeight)),
      hostRow_(nullptr),
      hostWarning_(nullptr),
      hostCheckAgain_(nullptr),
      appsRow_(nullptr),
      appsWarning_(nullptr),
      quitApps_(nullptr),
      summary_(screenText(Theme::bodyStrongFont(), Theme::ink())),
      trashNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      linkedOutsideNote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      protection_(screenText(Theme::captionFont(), Theme::secondaryText())),
      authentication_(screenText(Theme::captionFont(), Theme::secondaryText())),
      brakeReason_(symbolText("pause.circle", Theme::captionFont(), Theme::amber())),
      brakeHint_(screenText(Theme::captionFont(), Theme::secondaryText())),
      cancel_(new ThemedButton(ButtonStyle::secondary, {})),
      confirm_(new ThemedButton(ButtonStyle::primary, {})) {
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(14);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(title_);
    header->addWidget(immutableNote_);
    body->addLayout(header);
    body->addWidget(noteLabel_);
    body->addWidget(makeMethodArea());
    body->addWidget(singleMethodNote_);
    body->addWidget(items_);
    body->addWidget(makeRejected());
    // Fills hostWarning_ and hostCheckAgain_ through its reference parameters, as the next call
    // does for the apps' row.
    hostRow_ = makeWarningRow(hostWarning_, hostCheckAgain_);
    body->addWidget(hostRow_);
    appsRow_ = makeWarningRow(appsWarning_, quitApps_);
    body->addWidget(appsRow_);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);
    for (QLabel* fact : {summary_, trashNote_, linkedOutsideNote_, protection_, authentication_})
        facts->addWidget(fact);
    body->addLayout(facts);
    body->addWidget(brakeReason_);
    body->addWidget(brakeHint_);
    body->addWidget(makeButtonRow());

    // The picker's choice does not touch plan_, which is const; the model receives it together
    // with the plan it applies to.
    picker_->setChosen([this](DeletionMethod method) { model_.setRemovalMethod(plan_, std::move(method)); });
    connect(hostCheckAgain_, &QPushButton::clicked, this, [this] { model_.checkPlanAgain(plan_); });
    connect(quitApps_, &QPushButton::clicked, this, [this] { model_.quitAppsAndCheckAgain(plan_); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.closeFlow(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { model_.confirmPlan(plan_); });
    // Confirming is a click or Space on the button; Return never confirms a plan.
    confirm_->installEventFilter(this);

    // These signals can change what the content says but not the item rows, so the rows are left
    // alone.
    for (auto signal : {&AppModel::resultsChanged, &AppModel::exclusionsChanged,
                        &AppModel::cleanupApprovalPendingChanged, &AppModel::planWorkflowChanged}) {
        connect(&model_, signal, this, &PlanReview::refresh);
    }
    // The brake shows in two places: as a reason on single rows and as the note above the buttons.
    // Both have to be redrawn.
    connect(&model_, &AppModel::cleanupBrakeChanged, this, [this] {
        refreshItems();
        refresh();
    });
    // The rows store translated text, so they must be rebuilt as well as the labels.
    connect(&model_.localizer(), &Localizer::choiceChanged, this, [this] {
        refreshItems();
        refresh();
    });
    // The first fill: until here most labels and buttons have no text, and conditional rows are
    // not yet hidden.
    refreshItems();
    refresh();
}

// The trash-only note and the method row are separate widgets in one column, so refresh() can show
// or hide each without the other.
QWidget* PlanReview::makeMethodArea() {
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pluginTrashOnly_);
    auto* row = new QHBoxLayout(methodRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(methodLabel_);
    row->addWidget(picker_);
    row->addStretch();
    column->addWidget(methodRow_);
    return area;
}

// Sets up the foldable list of left-out items. The starting check state is set before the handler
// is connected, so the handler does not run for it; refresh() applies the matching arrow and
// visibility.
QWidget* PlanReview::makeRejected() {
    auto* column = new QVBoxLayout(rejected_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rejectedToggle_->setCheckable(true);
    rejectedToggle_->setChecked(showRejected_);
    rejectedToggle_->setAutoRaise(true);
    rejectedToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Lets both Tab and a click give the toggle focus.
    rejectedToggle_->setFocusPolicy(Qt::StrongFocus);
    Theme::styleText(*rejectedToggle_, Theme::bodyFont(), Theme::ink());
    // showRejected_ is the lasting record of the fold: refresh() reads it, so a model change does
    // not unfold a list the user has folded.
    connect(rejectedToggle_, &QToolButton::toggled, this, [this](bool on) {
        showRejected_ = on;
        rejectedToggle_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        rejectedArea_->setVisible(on);
    });
    column->addWidget(rejectedToggle_, 0, Qt::AlignLeft);
    column->addWidget(rejectedArea_);
    return rejected_;
}

// Creates a warning with its button and hands both back through the reference parameters, since
// the caller needs them later for texts and signals. The caller also has to place the returned row
// in a layout, which gives it an owner.
QWidget* PlanReview::makeWarningRow(SymbolTextLabel*& warning, ThemedButton*& button) {
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    warning = symbolText("exclamationmark.triangle", Theme::captionFont(), Theme::amber());
    button = new ThemedButton(ButtonStyle::secondary, {});
    // The stretch gives the text all spare width, and the top alignment keeps the button level
    // with the first line when the text wraps.
    row->addWidget(warning, 1, Qt::AlignTop);
    row->addWidget(button, 0, Qt::AlignTop);
    return rowWidget;
}

QWidget* PlanReview::makeButtonRow() {
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    return rowWidget;
}

// These accessors reach the text label inside the symbol label, so callers see the text without
// its symbol.
QLabel& PlanReview::noteLabel() { return noteLabel_->textLabel(); }
QLabel& PlanReview::appsRunningWarning() { return appsWarning_->textLabel(); }
QLabel& PlanReview::hostRunningWarning() { return hostWarning_->textLabel(); }
QLabel& PlanReview::brakeReason() { return brakeReason_->textLabel(); }

// Passing nullopt hides the note. The change goes through a full refresh(), so the other texts are
// brought up to date too.
void PlanReview::setNote(std::optional<QString> note) {
    note_ = std::move(note);
    refresh();
}

// Watches the confirm button. Returning true swallows the key press before the button sees it;
// Key_Return is the main key and Key_Enter the one on the keypad. Space and all other events go on
// as usual.
bool PlanReview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == confirm_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds every row from the plan and the brake in force now.
void PlanReview::refreshItems() { items_->setItems(plan_.items, model_.cleanupBrake()); }

// Safe to repeat, because each run sets every state anew from the model. Hidden widgets get their
// texts as well, so a later language change or a row that reappears does not show an old text.
void PlanReview::refresh() {
    const PlanReviewContent content = PlanReviewContent::of(model_, plan_);
    const Localizer& localizer = model_.localizer();
    const auto text = [&localizer](const LocalizedMessage& message) { return localizer.qtext(message); };

    title_->setText(text(L::plan::reviewTitle()));
    immutableNote_->setText(text(L::plan::reviewImmutableNote()));
    // The note belongs to this view and not to the derived content; it keeps its value across
    // refreshes until setNote() replaces it.
    noteLabel_->setVisible(note_.has_value());
    noteLabel_->setText(note_.value_or(QString()));

    pluginTrashOnly_->setVisible(content.pluginTrashOnly);
    pluginTrashOnly_->setText(text(L::plan::reviewPluginTrashOnlyNote()));
    methodRow_->setVisible(content.showsMethod);
    methodLabel_->setText(text(L::plan::reviewMethodLabel()));
    picker_->setTexts(text(L::plan::reviewMethodMoveToTrash()), text(L::plan::reviewMethodDeletePermanently()),
                      text(L::plan::reviewMethodA11y()));
    picker_->showMethod(content.method);
    // Visibility and choice are separate: the row can show the plan's method while the picker is
    // disabled.
    picker_->setEnabled(content.offersMethodChoice);
    singleMethodNote_->setVisible(content.showsSingleMethodNote);
    singleMethodNote_->setText(text(L::plan::reviewSingleMethodNote()));

    // With nothing left out the whole section goes, toggle included; the fold state is kept for
    // when it is shown again.
    rejected_->setVisible(!content.leftOut.empty());
    rejectedToggle_->setText(text(content.leftOutHeader));
    // The toggled handler runs only when the state changes, so the arrow and the visibility must
    // also be set here for the first display.
    rejectedToggle_->setArrowType(showRejected_ ? Qt::DownArrow : Qt::RightArrow);
    rejectedArea_->setVisible(showRejected_);
    // Tab stops on the list to scroll it; a screen reader names it as its disclosure does.
    rejectedArea_->setAccessibleName(rejectedToggle_->text());
    QStringList lines;
    for (const PlanReviewContent::LeftOut& item : content.leftOut) {
        // Its location tells apart the many items of one name ("node_modules").
        const QString location = QString::fromStdString(item.location);
        // For example "• node_modules (/a/node_modules): " followed by the reason; with an empty
        // location the brackets are dropped and it begins "• node_modules: ".
        lines << QStringLiteral("• ") + text(item.name) + (location.isEmpty() ? "" : " (" + location + ")") + ": " +
                     text(item.reason);
    }
    rejectedList_->setText(lines.join('\n'));
    // Must follow setText(), as the limits come from the new text's height and a change of text
    // alone need not resize the area. The cast holds because the constructor stores a BoundedText;
    // the member has the base type since that class is local to this file.
    static_cast<BoundedText*>(rejectedArea_)->fit();

    hostRow_->setVisible(content.hostRunning);
    hostWarning_->setText(text(L::plan::reviewHostRunningWarning()));
    hostCheckAgain_->setText(text(L::plan::reviewButtonQuitDoneCheckAgain()));
    appsRow_->setVisible(content.appsRunning);
    appsWarning_->setText(text(content.appsRunningWarning));
    quitApps_->setText(text(L::plan::reviewButtonQuitAndCheckAgain()));

    summary_->setText(text(content.summary));
    trashNote_->setVisible(content.showsTrashNote);
    trashNote_->setText(text(L::plan::reviewTrashNote()));
    // An absent optional both hides the label and empties it, so no earlier text lingers in it;
    // the brake's reason below is handled the same way.
    linkedOutsideNote_->setVisible(content.linkedOutsideNote.has_value());
    linkedOutsideNote_->setText(content.linkedOutsideNote ? text(*content.linkedOutsideNote) : QString());
    protection_->setText(text(content.appliedProtection));
    // The explanations are joined with spaces into one running paragraph, in the order the content
    // gives them.
    QStringList explanations;
    for (const LocalizedMessage& message : content.authentication) explanations << text(message);
    authentication_->setText(explanations.join(' '));

    brakeReason_->setVisible(content.brakeReason.has_value());
    brakeReason_->setText(content.brakeReason ? text(*content.brakeReason) : QString());
    brakeHint_->setVisible(content.showsBrakeHint);
    brakeHint_->setText(text(L::cleanupBrake::mixedPlanHint()));

    cancel_->setText(text(L::common::cancel()));
    // Title, destructive look and enabled state all come from the same content, so the button
    // describes the same state as the texts above it. This view adds no condition of its own; a
    // new reason to block confirming belongs in PlanReviewContent.
    confirm_->setText(text(content.confirmTitle));
    confirm_->setDestructive(content.confirmDestructive);
    confirm_->setEnabled(content.confirmEnabled);
}

}  // namespace qm
