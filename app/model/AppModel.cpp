/*
 * Holds the app's state and tells the screens when it changes. The constructor fills the fields
 * from the services, and afterwards the setters go through assign(), which stores a value and
 * emits its signal. Some setters do more around that: the put-back setters also report which items
 * changed, the alert setters keep alert_ and alertParts_ in step, and setSidebar() runs follow-up
 * work for the new screen. The derived values at the end are worked out from the fields at each
 * call. The destructor stops the removal run and the scan before the services go.
 */
#include "app/model/AppModel.h"

#include <QPointer>

#include "app/model/LanguageFile.h"
#include "app/model/Localizer.h"
#include "app/model/NameSortKeys.h"
#include "app/model/ScanTask.h"
#include "core/catalog/L.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

// Built once and reused: the notices a paused app shows.
const LocalizedMessage& settingsUnreadableNotice() {
    static const LocalizedMessage message = L::model::settingsUnreadable();
    return message;
}

const LocalizedMessage& exclusionsUnreadableNotice() {
    static const LocalizedMessage message = L::model::exclusionsUnreadable();
    return message;
}

}  // namespace

// services_ is declared before the name keys and the save queues, so it is initialised first; they
// must read the member, as the parameter has been moved from by then.
AppModel::AppModel(Dependencies services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      nameKeys_(std::make_unique<NameSortKeys>(*services_.localizer)),
      settingsSaves_(std::make_shared<SettingsSaveQueue>(services_.settingsStore)),
      languageSaves_(std::make_shared<LanguageSaveQueue>(services_.dataFolder + "/" + LanguageFile::fileName,
                                                         services_.saveLanguage)) {
    const std::string& home = services_.user.homeDirectory;
    // The fields are written directly, without signals, as no screen can be connected to a model
    // still being built.
    settings_ = AppSettings::defaults(home);
    // Problems found when the stores were opened are taken over at once, so pausedNotice() is
    // right even before launch() has loaded anything.
    settingsProblem_ = services_.settingsStore->problemAtOpen();
    exclusionProblem_ = services_.exclusionStore->problemAtOpen();
    helperStatus_ = L::model::helperStatusUnknown();
    processInspector_ = services_.processInspector;
    // This is the file languageSaves_ writes, so a language chosen in one run is found by the
    // next.
    services_.localizer->load(services_.dataFolder + "/" + LanguageFile::fileName);
    for (const ProviderDescriptor& descriptor : ProviderRegistry::allDescriptors()) {
        providers_.push_back(ProviderInfo{descriptor.id, descriptor.title, descriptor.summary});
    }
    // Without a probe the access list starts empty.
    if (services_.probeAccess) access_ = services_.probeAccess();
    if (services_.brakeStore) {
        // A brake that arrives or lifts changes what may stay selected; the store must not keep
        // the model alive.
        QPointer<AppModel> model(this);
        services_.brakeStore->setOnRulesChange([model] {
            if (!model) return;
            // Prunes before signalling, so that whoever handles cleanupBrakeChanged reads a
            // selection the new brake already allows.
            model->pruneSelection();
            emit model->cleanupBrakeChanged();
        });
    }
    // Comes last, so the Plugin Cleaner is attached to a model whose settings, sources and access
    // are filled in.
    if (services_.plugins) services_.plugins->attach(*this);
}

AppModel::~AppModel() {
    // Quitting mid-run: the engine stops after the item in progress, and its thread has ended
    // (the engine waits for it) before the services it uses go.
    if (engine_) engine_->cancel();
    engine_.reset();
    // Quitting mid-scan: the scan is cancelled and its threads have ended before anything it
    // uses goes.
    scanTask_.reset();
    // Waited for after the scan task has gone; services_ itself is destroyed only after this body,
    // so what the threads use is still there.
    if (services_.coordinator) services_.coordinator->waitUntilFinished();
}

void AppModel::setSettings(AppSettings value) {
    assign(settings_, std::move(value), &AppModel::settingsChanged, Notify::whenDifferent);
}
void AppModel::setExclusions(std::vector<Exclusion> value) {
    assign(exclusions_, std::move(value), &AppModel::exclusionsChanged, Notify::whenDifferent);
}
void AppModel::setSettingsProblem(std::optional<LocalizedMessage> value) {
    assign(settingsProblem_, std::move(value), &AppModel::settingsProblemChanged, Notify::whenDifferent);
}
void AppModel::setExclusionProblem(std::optional<LocalizedMessage> value) {
    assign(exclusionProblem_, std::move(value), &AppModel::exclusionProblemChanged, Notify::whenDifferent);
}
void AppModel::setResults(ScanResults value) {
    // Reset before the assignment, because assign() emits resultsChanged and a view reads
    // resultsChange() while handling it. Otherwise it could follow the candidates of an earlier
    // partial update and miss the rest.
    resultsChange_ = ResultsChange{};
    assign(results_, std::move(value), &AppModel::resultsChanged, Notify::always);
}
void AppModel::setScanState(ScanState value) {
    assign(scanState_, std::move(value), &AppModel::scanStateChanged, Notify::whenDifferent);
}
void AppModel::setEnabledProviderCount(std::int64_t value) {
    assign(enabledProviderCount_, std::move(value), &AppModel::enabledProviderCountChanged, Notify::whenDifferent);
}
void AppModel::setScanControl(std::shared_ptr<ScanControl> value) {
    assign(scanControl_, std::move(value), &AppModel::scanControlChanged, Notify::always);
}
void AppModel::setAdvancedReviewControl(std::shared_ptr<ScanControl> value) {
    assign(advancedReviewControl_, std::move(value), &AppModel::advancedReviewControlChanged, Notify::always);
}
void AppModel::setPlanWorkflow(PlanWorkflow value) {
    assign(planWorkflow_, std::move(value), &AppModel::planWorkflowChanged, Notify::whenDifferent);
}
void AppModel::setCleanupApprovalPending(bool value) {
    assign(cleanupApprovalPending_, std::move(value), &AppModel::cleanupApprovalPendingChanged, Notify::whenDifferent);
}
void AppModel::setFlow(std::optional<PlanFlow> value) {
    assign(flow_, std::move(value), &AppModel::flowChanged, Notify::always);
}
void AppModel::setEngine(std::shared_ptr<ExecutionEngine> value) {
    assign(engine_, std::move(value), &AppModel::engineChanged, Notify::always);
}
void AppModel::setPluginPlanReview(std::optional<PluginPlanReview> value) {
    assign(pluginPlanReview_, std::move(value), &AppModel::pluginPlanReviewChanged, Notify::always);
}
void AppModel::setAccess(std::vector<ProtectedLocationAccess> value) {
    assign(access_, std::move(value), &AppModel::accessChanged, Notify::whenDifferent);
}
void AppModel::setHelperStatus(LocalizedMessage value) {
    assign(helperStatus_, std::move(value), &AppModel::helperStatusChanged, Notify::whenDifferent);
}
void AppModel::setHelperTestResult(std::optional<LocalizedMessage> value) {
    assign(helperTestResult_, std::move(value), &AppModel::helperTestResultChanged, Notify::whenDifferent);
}
void AppModel::setHelperAwaitingApproval(bool value) {
    assign(helperAwaitingApproval_, std::move(value), &AppModel::helperAwaitingApprovalChanged, Notify::whenDifferent);
}
void AppModel::setSpotlightApprovalPending(bool value) {
    assign(spotlightApprovalPending_, std::move(value), &AppModel::spotlightApprovalPendingChanged,
           Notify::whenDifferent);
}
void AppModel::setSpotlight(std::vector<SpotlightVolumeStatus> value) {
    assign(spotlight_, std::move(value), &AppModel::spotlightChanged, Notify::whenDifferent);
}
void AppModel::setSpotlightMessage(std::optional<LocalizedMessage> value) {
    assign(spotlightMessage_, std::move(value), &AppModel::spotlightMessageChanged, Notify::whenDifferent);
}
void AppModel::setSpotlightLoading(bool value) {
    assign(spotlightLoading_, std::move(value), &AppModel::spotlightLoadingChanged, Notify::whenDifferent);
}
void AppModel::setReports(std::vector<std::string> value) {
    assign(reports_, std::move(value), &AppModel::reportsChanged, Notify::whenDifferent);
}
void AppModel::setTrashedItems(std::vector<TrashedItem> value) {
    assign(trashedItems_, std::move(value), &AppModel::trashedItemsChanged, Notify::whenDifferent);
}
void AppModel::setPutBackStates(std::map<std::string, PutBackState> value) {
    // The comparison stands here rather than in assign() because an equal map must also skip the
    // second notice below; assign() then need not compare again.
    if (value == putBackStates_) return;
    assign(putBackStates_, std::move(value), &AppModel::putBackStatesChanged, Notify::always);
    // Without a list of items the change counts as concerning any item. It follows the field's own
    // signal, so the new states are in place by then.
    putBackItemsDidChange(std::nullopt);
}
void AppModel::setPutBackTimes(std::map<std::string, Timestamp> value) {
    if (value == putBackTimes_) return;
    assign(putBackTimes_, std::move(value), &AppModel::putBackTimesChanged, Notify::always);
    putBackItemsDidChange(std::nullopt);
}
void AppModel::setPuttingBack(std::set<std::string> value) {
    // Same pattern as the states and times: an equal set raises neither signal.
    if (value == puttingBack_) return;
    assign(puttingBack_, std::move(value), &AppModel::puttingBackChanged, Notify::always);
    putBackItemsDidChange(std::nullopt);
}
void AppModel::setPutBackGate(std::shared_ptr<ReadGate> value) {
    assign(putBackGate_, std::move(value), &AppModel::putBackGateChanged, Notify::whenDifferent);
}
void AppModel::setPutBackLoadGeneration(std::int64_t value) {
    assign(putBackLoadGeneration_, std::move(value), &AppModel::putBackLoadGenerationChanged, Notify::whenDifferent);
}
void AppModel::setProcessInspector(std::shared_ptr<const ProcessInspecting> value) {
    assign(processInspector_, std::move(value), &AppModel::processInspectorChanged, Notify::always);
}
void AppModel::setSelection(SelectionModel value) {
    assign(selection_, std::move(value), &AppModel::selectionChanged, Notify::whenDifferent);
}
void AppModel::setFocused(std::optional<std::string> value) {
    assign(focused_, std::move(value), &AppModel::focusedChanged, Notify::whenDifferent);
}
void AppModel::setFilter(ClassFilter value) {
    assign(filter_, std::move(value), &AppModel::filterChanged, Notify::whenDifferent);
}
void AppModel::setSearch(std::string value) {
    assign(search_, std::move(value), &AppModel::searchChanged, Notify::whenDifferent);
}
void AppModel::setSearchFocusRequest(std::int64_t value) {
    assign(searchFocusRequest_, std::move(value), &AppModel::searchFocusRequestChanged, Notify::whenDifferent);
}
void AppModel::setExpansion(GroupExpansion value) {
    assign(expansion_, std::move(value), &AppModel::expansionChanged, Notify::whenDifferent);
}
void AppModel::setShowInspector(bool value) {
    assign(showInspector_, std::move(value), &AppModel::showInspectorChanged, Notify::whenDifferent);
}
void AppModel::setAlert(std::optional<LocalizedMessage> alert) {
    assign(alert_, std::move(alert), &AppModel::alertChanged, Notify::whenDifferent);
    // alertText() prefers the parts to alert_, so parts left from an earlier composed alert would
    // hide the new one.
    assign(alertParts_, {}, &AppModel::alertPartsChanged, Notify::always);
}

void AppModel::setAlertParts(std::vector<AlertPart> parts) {
    std::string text;
    // Parts "A" with separator ", " and "B" with an empty one give "A, B"; a separator on the last
    // part is kept too.
    for (const AlertPart& part : parts) text += part.message.english + part.separator;
    setAlert(LocalizedMessage::verbatim(std::move(text)));
    // Must follow setAlert(), which empties the parts. The text above is built first, since the
    // parts are moved away here.
    assign(alertParts_, std::move(parts), &AppModel::alertPartsChanged, Notify::always);
}

void AppModel::setSidebar(std::optional<SidebarItem> sidebar) {
    // Copied before the assignment overwrites it; sidebarDidChange() needs it to tell a real
    // change from choosing the same screen again.
    const std::optional<SidebarItem> previous = sidebar_;
    assign(sidebar_, std::move(sidebar), &AppModel::sidebarChanged, Notify::whenDifferent);
    sidebarDidChange(previous);
}

void AppModel::sidebarDidChange(std::optional<SidebarItem> previous) {
    // Choosing the shown screen again keeps the focused row and starts no scan.
    if (sidebar_ == previous) return;
    setFocused(std::nullopt);
    const bool toPluginCleaner = sidebar_ == SidebarItem::pluginCleaner;
    if (!toPluginCleaner || !services_.plugins) return;
    PluginCleanerModeling& plugins = *services_.plugins;
    // A plug-in scan that already has a time is not repeated on later visits. If scanning is not
    // possible now, nothing starts, and the next change to this screen tries again.
    if (!plugins.scannedAt() && plugins.canScan()) plugins.scan();
}

std::optional<LocalizedMessage> AppModel::pausedNotice() const {
    // Tested first, so with both files unreadable only the settings notice shows.
    if (settingsProblem_) return settingsUnreadableNotice();
    if (exclusionProblem_) return exclusionsUnreadableNotice();
    return std::nullopt;
}

std::optional<CleanupBrake> AppModel::cleanupBrake() const {
    return services_.brakeStore ? services_.brakeStore->brake() : std::nullopt;
}

std::int64_t AppModel::readyToPutBack() const {
    std::int64_t ready = 0;
    // Counts over the listed items, not over the states, so a state whose item is no longer listed
    // adds nothing. With one item ready, one in another state and one without a state, the result
    // is 1.
    for (const TrashedItem& item : trashedItems_) {
        const auto state = putBackStates_.find(item.id());
        if (state != putBackStates_.end() && state->second.is<PutBackState::Ready>()) ++ready;
    }
    return ready;
}

std::optional<std::string> AppModel::alertText() const {
    if (!alert_) return std::nullopt;
    // A plain alert is translated as a whole. A composed one is put together from its parts
    // instead, as alert_ then holds only their English texts. Both are rendered at each call, so
    // the text follows the current language.
    if (alertParts_.empty()) return services_.localizer->text(*alert_);
    std::string text;
    for (const AlertPart& part : alertParts_) text += services_.localizer->text(part.message) + part.separator;
    return text;
}

bool AppModel::canFocusSearch() const {
    // An open plan sheet rules out searching on every screen, so it is tested before the sidebar.
    if (flow_) return false;
    // No chosen screen counts like the overview here.
    return !sidebar_ || sidebar_ == SidebarItem::overview || sidebar_ == SidebarItem::pluginCleaner;
}

void AppModel::focusSearch() {
    // Asking again here lets callers invoke this at any time; without a search field nothing
    // happens.
    if (!canFocusSearch()) return;
    // The Plugin Cleaner is asked through its own model, so the counter below stays as it is, even
    // when there is no such model.
    if (sidebar_ == SidebarItem::pluginCleaner) {
        if (services_.plugins) services_.plugins->requestSearchFocus();
        return;
    }
    // A counter rather than a flag: going from 4 to 5 is a new value, so setSearchFocusRequest()
    // signals for each request, also when two follow each other. A flag already set would compare
    // equal and stay silent.
    setSearchFocusRequest(searchFocusRequest_ + 1);
}

}  // namespace qm
