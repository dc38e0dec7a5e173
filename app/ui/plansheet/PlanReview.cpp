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
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/MethodPicker.h"
#include "app/ui/plansheet/PlanItemList.h"
#include "app/ui/plansheet/PlanTexts.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/system/AuthenticationPolicy.h"

namespace qm {

namespace {

// Scrolls its label once the label is taller than `most`, and is as tall as the label until then,
// so a long list of refusals never pushes the summary and the buttons off the screen.
class BoundedText final : public QScrollArea {
public:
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
        const int width = std::max(viewport()->width(), 1);
        const int needed = label_->heightForWidth(width);
        setMaximumHeight(std::min(most_, needed));
        setMinimumHeight(std::min(needed, 3 * label_->fontMetrics().lineSpacing()));
        updateGeometry();
    }

    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    QLabel* label_;
    int most_;
};

SymbolTextLabel* symbolText(const std::string& symbol, const QFont& font, const QColor& colour) {
    auto* label = new SymbolTextLabel(symbol, font, colour);
    label->setWraps(true);
    return label;
}

}  // namespace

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

    picker_->setChosen([this](DeletionMethod method) { model_.setRemovalMethod(plan_, std::move(method)); });
    connect(hostCheckAgain_, &QPushButton::clicked, this, [this] { model_.checkPlanAgain(plan_); });
    connect(quitApps_, &QPushButton::clicked, this, [this] { model_.quitAppsAndCheckAgain(plan_); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.closeFlow(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { model_.confirmPlan(plan_); });
    // Confirming is a click or Space on the button; Return never confirms a plan.
    confirm_->installEventFilter(this);

    for (auto signal : {&AppModel::resultsChanged, &AppModel::exclusionsChanged,
                        &AppModel::cleanupApprovalPendingChanged, &AppModel::planWorkflowChanged}) {
        connect(&model_, signal, this, &PlanReview::refresh);
    }
    connect(&model_, &AppModel::cleanupBrakeChanged, this, [this] {
        refreshItems();
        refresh();
    });
    connect(&model_.localizer(), &Localizer::choiceChanged, this, [this] {
        refreshItems();
        refresh();
    });
    refreshItems();
    refresh();
}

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

QString PlanReview::locationOf(const PlanRejection& rejection) const {
    const auto& candidates = model_.results().candidates;
    if (const auto found = candidates.find(rejection.id); found != candidates.end()) {
        return QString::fromStdString(abbreviatedPath(found->second.location, model_.user().homeDirectory));
    }
    static constexpr std::string_view pathPrefix = "path:";
    const std::string& raw = rejection.id.rawValue;
    if (!raw.starts_with(pathPrefix)) return {};
    return QString::fromStdString(abbreviatedPath(raw.substr(pathPrefix.size()), model_.user().homeDirectory));
}

QWidget* PlanReview::makeRejected() {
    auto* column = new QVBoxLayout(rejected_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rejectedToggle_->setCheckable(true);
    rejectedToggle_->setChecked(showRejected_);
    rejectedToggle_->setAutoRaise(true);
    rejectedToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rejectedToggle_->setFocusPolicy(Qt::StrongFocus);
    Theme::styleText(*rejectedToggle_, Theme::bodyFont(), Theme::ink());
    connect(rejectedToggle_, &QToolButton::toggled, this, [this](bool on) {
        showRejected_ = on;
        rejectedToggle_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        rejectedArea_->setVisible(on);
    });
    column->addWidget(rejectedToggle_, 0, Qt::AlignLeft);
    column->addWidget(rejectedArea_);
    return rejected_;
}

QWidget* PlanReview::makeWarningRow(SymbolTextLabel*& warning, ThemedButton*& button) {
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    warning = symbolText("exclamationmark.triangle", Theme::captionFont(), Theme::amber());
    button = new ThemedButton(ButtonStyle::secondary, {});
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

QLabel& PlanReview::noteLabel() { return noteLabel_->textLabel(); }
QLabel& PlanReview::appsRunningWarning() { return appsWarning_->textLabel(); }
QLabel& PlanReview::hostRunningWarning() { return hostWarning_->textLabel(); }
QLabel& PlanReview::brakeReason() { return brakeReason_->textLabel(); }

void PlanReview::setNote(std::optional<QString> note) {
    note_ = std::move(note);
    refresh();
}

bool PlanReview::braked() const {
    const auto brake = model_.cleanupBrake();
    return brake && std::any_of(plan_.items.begin(), plan_.items.end(),
                                [&brake](const PlanItem& item) { return brake->reason(item.providerID).has_value(); });
}

bool PlanReview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == confirm_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlanReview::refreshItems() { items_->setItems(plan_.items, model_.cleanupBrake()); }

void PlanReview::refresh() {
    const Localizer& localizer = model_.localizer();
    const auto text = [&localizer](const LocalizedMessage& message) { return localizer.qtext(message); };
    const bool pluginPlan = model_.planWorkflow() == PlanWorkflow::pluginCleaner;
    const auto& items = plan_.items;

    title_->setText(text(L::plan::reviewTitle()));
    immutableNote_->setText(text(L::plan::reviewImmutableNote()));
    noteLabel_->setVisible(note_.has_value());
    noteLabel_->setText(note_.value_or(QString()));

    // The method of the files and folders: only the Trash for plug-ins, no picker without a path.
    const bool hasPathItem = std::any_of(items.begin(), items.end(), PlanTexts::isPathItem);
    const bool offersChoice = std::any_of(items.begin(), items.end(), [this](const PlanItem& item) {
        return PlanTexts::offersMethodChoice(item, model_.results());
    });
    pluginTrashOnly_->setVisible(pluginPlan);
    pluginTrashOnly_->setText(text(L::plan::reviewPluginTrashOnlyNote()));
    methodRow_->setVisible(!pluginPlan && hasPathItem);
    methodLabel_->setText(text(L::plan::reviewMethodLabel()));
    picker_->setTexts(text(L::plan::reviewMethodMoveToTrash()), text(L::plan::reviewMethodDeletePermanently()),
                      text(L::plan::reviewMethodA11y()));
    picker_->showMethod(model_.planRemovalMethod(plan_).value_or(DeletionMethod{DeletionMethod::MoveToTrash{}}));
    picker_->setEnabled(offersChoice);
    singleMethodNote_->setVisible(!pluginPlan && hasPathItem && !offersChoice);
    singleMethodNote_->setText(text(L::plan::reviewSingleMethodNote()));

    // What the plan leaves out, refused first, then what other items contain.
    const std::size_t left = plan_.rejected.size() + plan_.droppedAsContained.size();
    rejected_->setVisible(left > 0);
    rejectedToggle_->setText(text(L::plan::reviewNotIncludedHeader(static_cast<std::int64_t>(left))));
    rejectedToggle_->setArrowType(showRejected_ ? Qt::DownArrow : Qt::RightArrow);
    rejectedArea_->setVisible(showRejected_);
    // Tab stops on the list to scroll it; a screen reader names it as its disclosure does.
    rejectedArea_->setAccessibleName(rejectedToggle_->text());
    QStringList lines;
    for (const auto* list : {&plan_.rejected, &plan_.droppedAsContained}) {
        for (const PlanRejection& rejection : *list) {
            // Its location tells apart the many items of one name ("node_modules").
            const QString location = locationOf(rejection);
            lines << QStringLiteral("• ") + text(rejection.name) + (location.isEmpty() ? "" : " (" + location + ")") +
                         ": " + text(rejection.reason);
        }
    }
    rejectedList_->setText(lines.join('\n'));
    static_cast<BoundedText*>(rejectedArea_)->fit();

    const bool hostRunning =
        pluginPlan && std::any_of(plan_.rejected.begin(), plan_.rejected.end(), [](const PlanRejection& rejection) {
            return PluginRules::isHostRunning(rejection.reason);
        });
    hostRow_->setVisible(hostRunning);
    hostWarning_->setText(text(L::plan::reviewHostRunningWarning()));
    hostCheckAgain_->setText(text(L::plan::reviewButtonQuitDoneCheckAgain()));

    const std::vector<std::string> running = plan_.runningProcesses();
    std::string names;
    for (const std::string& name : running) names += (names.empty() ? "" : ", ") + name;
    appsRow_->setVisible(!running.empty());
    appsWarning_->setText(text(L::plan::reviewAppsRunningQuitFirst(names, static_cast<std::int64_t>(running.size()))));
    quitApps_->setText(text(L::plan::reviewButtonQuitAndCheckAgain()));

    summary_->setText(text(PlanTexts::summary(plan_)));
    trashNote_->setVisible(PlanTexts::immediateCount(plan_) < static_cast<std::int64_t>(items.size()));
    trashNote_->setText(text(L::plan::reviewTrashNote()));
    const auto linkedOutside = PlanTexts::linkedOutsideNote(plan_);
    linkedOutsideNote_->setVisible(linkedOutside.has_value());
    linkedOutsideNote_->setText(linkedOutside ? text(*linkedOutside) : QString());
    ProtectionProfile profile;
    profile.name = plan_.protectionProfileName;
    protection_->setText(text(L::plan::reviewAppliedProtection(static_cast<std::int64_t>(model_.exclusions().size()),
                                                               MusicProductionProfile::displayName(profile))));
    QStringList explanations;
    if (const auto& authenticator = model_.authenticator()) {
        for (const LocalizedMessage& message : AuthenticationPolicy::explanations(
                 authenticator->availability(), model_.user().isAdmin, plan_.needsAdministrator())) {
            explanations << text(message);
        }
    }
    authentication_->setText(explanations.join(' '));

    // The first paused item's reason; the hint when some items could still go.
    const auto brake = model_.cleanupBrake();
    std::optional<LocalizedMessage> firstReason;
    bool someFree = false;
    for (const PlanItem& item : items) {
        const auto reason = brake ? brake->reason(item.providerID) : std::nullopt;
        if (reason && !firstReason) firstReason = reason;
        if (!reason) someFree = true;
    }
    brakeReason_->setVisible(firstReason.has_value());
    brakeReason_->setText(firstReason ? text(*firstReason) : QString());
    brakeHint_->setVisible(firstReason.has_value() && someFree);
    brakeHint_->setText(text(L::cleanupBrake::mixedPlanHint()));

    cancel_->setText(text(L::common::cancel()));
    confirm_->setText(text(PlanTexts::confirmTitle(plan_)));
    confirm_->setDestructive(PlanTexts::immediateCount(plan_) > 0);
    confirm_->setEnabled(!plan_.isEmpty() && !braked() && !model_.cleanupApprovalPending());
}

}  // namespace qm
