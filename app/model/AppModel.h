#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "app/model/AlertPart.h"
#include "app/model/CheckboxMark.h"
#include "app/model/ClassFilter.h"
#include "app/model/Dependencies.h"
#include "app/model/GroupExpansion.h"
#include "app/model/LanguageSaveQueue.h"
#include "app/model/ModelScanState.h"
#include "app/model/PlanFlow.h"
#include "app/model/PlanWorkflow.h"
#include "app/model/PluginPlanReview.h"
#include "app/model/ProviderInfo.h"
#include "app/model/PutBackChange.h"
#include "app/model/ReadGate.h"
#include "app/model/ResultsChange.h"
#include "app/model/ReviewGroup.h"
#include "app/model/RowOrder.h"
#include "app/model/SettingsSaveQueue.h"
#include "app/model/SidebarItem.h"
#include "core/concurrency/ScanControl.h"
#include "core/execution/AuditReport.h"
#include "core/execution/ExecutionEventStream.h"
#include "core/execution/ExecutionOptions.h"
#include "core/execution/PlanKeepContext.h"
#include "core/execution/PutBackState.h"
#include "core/execution/SelectionModel.h"
#include "core/execution/TrashedItem.h"
#include "core/model/Exclusion.h"
#include "core/model/RemovalPolicy.h"
#include "core/privileged/SpotlightVolumeStatus.h"
#include "core/scan/PrivilegedInspecting.h"
#include "core/scan/ScanContext.h"
#include "core/scan/ScanResults.h"
#include "core/settings/AppSettings.h"
#include "core/system/AuthenticationOutcome.h"

namespace qm {

class ExecutionRun;
class PutBackQueue;
struct PutBackProgress;
class UnsavedReport;
class NameSortKeys;
class ScanTask;

// The app's one model: the only object through which the screens read and change the state of
// the app. It lives on the GUI thread and never waits there on the disk, a tool, the helper or
// PAM; blocking work goes through WorkerFlow.
//
// Every observed field has a getter, a setter and a change signal; only what a screen changes has
// a public setter, the rest change through the model's own operations. Most setters store a value
// equal to the current one silently; `results`, `flow`, `pluginPlanReview`, `scanControl`,
// `advancedReviewControl`, `engine`, `alertParts` and `processInspector` signal on every
// assignment. Shared objects (the controls, the engine, the put-back gate) compare by identity.
// A running flow's progress changes in place and signals `runProgressChanged` alone, so only
// what shows the progress follows every step of a run.
class AppModel final : public QObject {
    Q_OBJECT

public:
    using ScanState = ModelScanState;
    // A change to the settings, applied to the model's copy and to the store's.
    using SettingsChange = std::function<void(AppSettings&)>;

    // Takes the services for its life; reads the language file and probes the protected
    // locations. The settings are the defaults for the home until launch loads the stored ones.
    explicit AppModel(Dependencies services, QObject* parent = nullptr);
    ~AppModel() override;

    // What the model was made with, and the objects it owns for its life.
    const Dependencies& services() const { return services_; }
    const UserIdentity& user() const { return services_.user; }
    const std::string& realHomeDirectory() const { return services_.user.homeDirectory; }
    const std::shared_ptr<SettingsStore>& settingsStore() const { return services_.settingsStore; }
    const std::shared_ptr<ExclusionStore>& exclusionStore() const { return services_.exclusionStore; }
    const std::shared_ptr<ScanCoordinator>& coordinator() const { return services_.coordinator; }
    // Ready once its file is read; wait for it only on a worker.
    const std::shared_future<std::shared_ptr<HashCache>>& hashCache() const { return services_.hashCache; }
    const std::shared_ptr<AsyncSemaphore>& ioBudget() const { return services_.ioBudget; }
    const std::shared_ptr<HelperConnecting>& helper() const { return services_.helper; }
    // A validation run's helper is never contacted: nothing may be offered that needs it.
    bool helperDetached() const;
    const std::shared_ptr<Authenticating>& authenticator() const { return services_.authenticator; }
    const std::shared_ptr<PluginCleanerModeling>& plugins() const { return services_.plugins; }
    const PluginLocations& pluginLocations() const { return services_.pluginLocations; }
    Localizer& localizer() const { return *services_.localizer; }
    // One per scan source, in registry order.
    const std::vector<ProviderInfo>& providers() const { return providers_; }
    // The roots put back may write into: the home folder.
    std::vector<std::string> allowedRoots() const { return {services_.user.homeDirectory}; }

    // Observed fields.
    // stores
    const AppSettings& settings() const { return settings_; }
    const std::vector<Exclusion>& exclusions() const { return exclusions_; }
    const std::optional<LocalizedMessage>& settingsProblem() const { return settingsProblem_; }
    const std::optional<LocalizedMessage>& exclusionProblem() const { return exclusionProblem_; }
    // scan
    const ScanResults& results() const { return results_; }
    // What the last change of the results did, for a view that follows the candidates in part.
    const ResultsChange& resultsChange() const { return resultsChange_; }
    ScanState scanState() const { return scanState_; }
    std::int64_t enabledProviderCount() const { return enabledProviderCount_; }
    const std::shared_ptr<ScanControl>& scanControl() const { return scanControl_; }
    const std::shared_ptr<ScanControl>& advancedReviewControl() const { return advancedReviewControl_; }
    // plan
    PlanWorkflow planWorkflow() const { return planWorkflow_; }
    bool cleanupApprovalPending() const { return cleanupApprovalPending_; }
    const std::optional<PlanFlow>& flow() const { return flow_; }
    const std::shared_ptr<ExecutionEngine>& engine() const { return engine_; }
    const std::optional<PluginPlanReview>& pluginPlanReview() const { return pluginPlanReview_; }
    // access
    const std::vector<ProtectedLocationAccess>& access() const { return access_; }
    // helper
    const LocalizedMessage& helperStatus() const { return helperStatus_; }
    const std::optional<LocalizedMessage>& helperTestResult() const { return helperTestResult_; }
    bool helperAwaitingApproval() const { return helperAwaitingApproval_; }
    // Spotlight
    bool spotlightApprovalPending() const { return spotlightApprovalPending_; }
    const std::vector<SpotlightVolumeStatus>& spotlight() const { return spotlight_; }
    const std::optional<LocalizedMessage>& spotlightMessage() const { return spotlightMessage_; }
    bool spotlightLoading() const { return spotlightLoading_; }
    // history
    const std::vector<std::string>& reports() const { return reports_; }
    // put back
    const std::vector<TrashedItem>& trashedItems() const { return trashedItems_; }
    const std::map<std::string, PutBackState>& putBackStates() const { return putBackStates_; }
    const std::map<std::string, Timestamp>& putBackTimes() const { return putBackTimes_; }
    const std::set<std::string>& puttingBack() const { return puttingBack_; }
    const std::shared_ptr<ReadGate>& putBackGate() const { return putBackGate_; }
    std::int64_t putBackLoadGeneration() const { return putBackLoadGeneration_; }
    // What the last change of the put-back fields concerned, as `putBackItemsChanged` said.
    const PutBackChange& putBackChange() const { return putBackChange_; }
    // processes
    const std::shared_ptr<const ProcessInspecting>& processInspector() const { return processInspector_; }
    // alerts
    const std::optional<LocalizedMessage>& alert() const { return alert_; }
    const std::vector<AlertPart>& alertParts() const { return alertParts_; }
    // review
    const SelectionModel& selection() const { return selection_; }
    const std::optional<SidebarItem>& sidebar() const { return sidebar_; }
    const std::optional<std::string>& focused() const { return focused_; }
    ClassFilter filter() const { return filter_; }
    const std::string& search() const { return search_; }
    std::int64_t searchFocusRequest() const { return searchFocusRequest_; }
    const GroupExpansion& expansion() const { return expansion_; }
    bool showInspector() const { return showInspector_; }
    // The user's changes of what the screens show, and what a screen learnt for the model.
    // access
    void setAccess(std::vector<ProtectedLocationAccess> value);
    // helper
    void setHelperTestResult(std::optional<LocalizedMessage> value);
    void setHelperAwaitingApproval(bool value);
    // review
    void setFocused(std::optional<std::string> value);
    void setFilter(ClassFilter value);
    void setSearch(std::string value);
    void setExpansion(GroupExpansion value);
    void setShowInspector(bool value);
    // Stores the alert (silently when equal) and empties `alertParts`, which always signals.
    void setAlert(std::optional<LocalizedMessage> alert);
    // Stores the screen (silently when equal), then sidebarDidChange with the previous one.
    void setSidebar(std::optional<SidebarItem> sidebar);
    // Updates the results in place; always signals.
    template <typename Change>
    void updateResults(Change&& change) {
        std::forward<Change>(change)(results_);
        resultsChange_ = ResultsChange{};
        emit resultsChanged();
    }
    // The same for a change that only added or replaced the given candidates (and took their
    // stale marks); the per-scan fields may change too.
    template <typename Change>
    void updateResults(Change&& change, std::vector<CandidateID> touched) {
        std::forward<Change>(change)(results_);
        resultsChange_ = ResultsChange{std::move(touched)};
        emit resultsChanged();
    }

    // Derived values.
    // Why nothing is scanned or removed now: the settings' problem before the Always keep list's.
    std::optional<LocalizedMessage> pausedNotice() const;
    // The settings as they apply now.
    const AppSettings& effectiveSettings() const { return settings_; }
    // The brake of the last accepted cleanup status answer; none when none is known.
    std::optional<CleanupBrake> cleanupBrake() const;
    // How many trashed items can be put back now; an item whose state is not read yet counts not.
    std::int64_t readyToPutBack() const;
    // The alert in the interface language; none without an alert.
    std::optional<std::string> alertText() const;
    // Whether the Find command has a search field: none while a plan sheet is open; the main list
    // and the Plugin Cleaner have one.
    bool canFocusSearch() const;
    // Asks the shown screen's search field for the focus, when there is one.
    void focusSearch();

    // The review table.
    // The shown candidates (class tab and search) by source, in the order of `providers`, only
    // sources with a shown item. Sorted by name (natural, case-insensitive, in the interface
    // language) or, with `sortedBySize`, by the review sources' priority and then largest first.
    // The groups point into the results: use them before the results change again.
    std::vector<ReviewGroup> groups(bool sortedBySize) const;
    // The same groups with their items in the given order, as the review table sorts them.
    std::vector<ReviewGroup> groups(RowOrder::Key key, bool ascending) const;
    // Whether the class tab and the search show a candidate, for many in a row; used before the
    // filter or the search change again.
    std::function<bool(const Candidate&)> showsNow() const;
    // The candidates' keys under the order, as `groups` gives them, for rows placed apart.
    std::vector<RowOrder::ItemKey> sortKeys(const std::vector<const Candidate*>& candidates, RowOrder::Key key,
                                            bool ascending) const;
    // Whether a comes before b among the hidden-folder review's items: removable ones first, then
    // by priority; none when that does not decide (or either is of another source).
    static std::optional<bool> priorityOrder(const Candidate& a, const Candidate& b);
    // What the group's items would give back (information rows never count; a group of the
    // review's sources counts only its selectable, fresh items), shared hard links once.
    static ByteCount eligibleBytes(const ReviewGroup& group);
    // The same sum over the items that cannot be selected.
    static ByteCount unremovableBytes(const ReviewGroup& group);
    // The candidate of the focused row; none for a group row or a candidate no longer found.
    std::optional<Candidate> focusedCandidate() const;

    // The selection.
    // Not while a store cannot be read, nor a stale or unselectable candidate, nor one whose
    // source the cleanup brake pauses (read at the call).
    bool canSelect(const Candidate& candidate) const;
    // canSelect for many candidates in a row: what it reads besides the candidate is read once.
    // Used before the model changes again.
    std::function<bool(const Candidate&)> canSelectNow() const;
    // Selects or deselects; deselecting is always allowed.
    void toggleSelection(const Candidate& candidate);
    // On selects the group's selectable items; off deselects every item of the group.
    void setGroupSelected(const ReviewGroup& group, bool on);
    // None when no item of the group can be selected.
    std::optional<CheckboxMark> groupMark(const ReviewGroup& group) const;
    // The same for a group's items as the review table holds them.
    std::optional<CheckboxMark> groupMark(const std::vector<const Candidate*>& items) const;
    // Adds the recommended, selectable candidates of the list (none: of every fresh candidate).
    void selectRecommended(const std::optional<std::vector<const Candidate*>>& candidates);
    void clearSelection();
    // Why Delete Recommended cannot run now; none when it can.
    std::optional<LocalizedMessage> deleteRecommendedBlocker() const;
    // Drops what can no longer be selected, then has the Plugin Cleaner do the same.
    void pruneSelection();

    // Plans.
    // The music-production profile with the settings' rule switches, the Always keep list and
    // the home; made anew on every call.
    ProtectionEngine protection() const;
    // The method an open plan removes with: that of its first path item whose candidate offers
    // both the Trash and permanent removal, else of its first path item; none without one.
    std::optional<DeletionMethod> planRemovalMethod(const DeletionPlan& plan) const;
    // Launch: makes the model current once per run, when the main window is first shown. Loads
    // the stores on a worker (one alert when either file could not be read), prunes the selection,
    // reads the helper's status on a worker, lists the reports, loads the put-back list and starts
    // the cleanup brake; then logs "Loaded; the store answered." and runs `then`. Only the first call's `then` runs; `ended` of every call runs
    // once the launch has ended (at once when it already has).
    void launch(std::function<void()> then, std::function<void()> ended = {});
    bool launchEnded() const { return launchStage_ == LaunchStage::ended; }
    // The first part of the launch; `done` runs once the stores, the selection, the alert and the
    // helper's status are current.
    void loadStores(std::function<void()> done);
    // Lists the plain-text reports, newest name first, on a worker; replaces `reports`.
    void loadReports();

    // Takes the hidden-folder review out: stops its sources, removes them from the results and,
    // when a plan under review holds one of its items, plans the same ids again with `note`;
    // then prunes the selection.
    void prunePlan(const LocalizedMessage& note);

    // The main scan.
    // Starts a scan of the settings' scope, again after an earlier one ended; nothing while one
    // runs or is paused. Unreadable settings start nothing and show their alert when none is shown.
    void startScan();
    // Sent to the scan's control from a worker; the state follows once the control has obeyed.
    // Pause only while scanning, resume only while paused, cancel while either; cancelling ends
    // the scan as `cancelled` when its last event arrives.
    void pauseScan();
    void resumeScan();
    void cancelScan();
    // Turns the hidden-folder review on (starting a scan when none runs) or off (taking its items
    // out of the results, the selection and an open plan), and saves the switch.
    void setAdvancedReview(bool on);
    // Saves a change already made to `settings` on a worker, after every earlier change; when
    // saving fails, the settings go back to the stored ones and the alert says why. Never throws.
    void saveSettings(SettingsChange change);
    // Makes a change to the settings in force at once and saves it as `saveSettings` does.
    void changeSettings(const SettingsChange& change);
    // A scan context for the Plugin Cleaner and plan building: the settings' scope, the
    // protection in force, the given control, no hash cache, no privileged inspection.
    ScanContext makeScanContext(std::shared_ptr<ScanControl> control) const;
    // The plug-in folders' paths, in the order of their formats.
    std::vector<std::string> pluginRootPaths() const;
    // The removal policy in force now: the cleanup brake store's brake, or none.
    RemovalPolicy removalPolicy() const;
    // The policy function of privileged gates: reads the brake store's snapshot on the calling
    // thread, any thread; once the store is gone, a policy without brake.
    std::function<std::optional<RemovalPolicy>()> livePolicy() const;
    // The helper behind the cleanup brake gate, with the live policy and no removal source: a
    // removal or an index rebuild the brake covers is refused without reaching the helper.
    std::shared_ptr<PrivilegedExecuting> gatedHelper() const;
    // A scan's inspections through gatedHelper; null when the helper daemon is not enabled. Asks
    // the service manager, so call it on a worker.
    std::shared_ptr<PrivilegedInspecting> gatedInspector() const;

    // Building and reviewing a plan of the main list.
    // Opens the sheet as `preparing` for the selection and builds its plan: every selected item
    // is inspected again, one at a time on a worker in the order of the ids' texts, and written
    // back into the results; then the planner plans with `method` (none: the settings' default).
    // An unreadable store only shows its notice; a Plugin Cleaner plan keeps the sheet. A newer
    // build, or the sheet being closed, makes an older build's plan go unshown.
    void openPlanReview(std::optional<DeletionMethod> method = std::nullopt);
    // Whether the open sheet shows a Plugin Cleaner plan.
    bool isPluginPlanOpen() const;
    // Plans the same ids again with the method, from the results as they stand (no re-inspection);
    // a Plugin Cleaner plan only moves to the Trash and is left as it is.
    void setRemovalMethod(const DeletionPlan& plan, DeletionMethod method);
    // Builds the plan again from the current selection, inspecting every item again.
    void checkPlanAgain(const DeletionPlan& plan);
    // Asks the running programs that hold items of the plan to quit, waits up to 5 s for them
    // on a worker, names those still running in the alert, then checks the plan again.
    void quitAppsAndCheckAgain(const DeletionPlan& plan);

    // The Plugin Cleaner's plans.
    // Opens the sheet as `preparing` for the Plugin Cleaner's selection and builds its plan: each
    // selected bundle is checked again, one at a time on a worker in the order of the ids' texts;
    // when no plug-in scan began meanwhile the checks are written back and the bundles planned
    // for the Trash only, else the sheet closes. Nothing while a sheet is open, a plug-in scan
    // runs or nothing is ticked; an unreadable store only shows its notice.
    void openPluginPlanReview();
    // Why a plan with plug-in items may not run: built from an earlier plug-in scan or not the
    // last plan built, or its items judged under other host choices; none for other plans.
    std::optional<LocalizedMessage> pluginPlanProblem(const DeletionPlan& plan) const;
    // Puts the plan back into review with pluginPlanProblem's note and answers true; false and
    // nothing changed when there is none.
    bool refuseStalePluginPlan(const DeletionPlan& plan);
    // The keep context a run of the plan checks plug-ins under, as the Plugin Cleaner last stored
    // it: none unless the plan is the last Plugin Cleaner plan built and no plug-in scan began
    // since. Callable from any thread (a removal run reads it), also after the models are gone.
    std::function<std::optional<PlanKeepContext>()> livePluginContext(const DeletionPlan& plan) const;

    // Confirming a plan.
    // Runs the plan checks and, when they pass, refreshes the cleanup brake, checks again and
    // asks the user to authenticate once, all off the GUI thread; ignored while one is pending.
    void confirmPlan(const DeletionPlan& plan);
    // Whether the sheet shows this plan for review (whatever its note).
    bool isPlanUnderReview(const DeletionPlan& plan) const;
    // The plan checks, in order; true when one refused and put the plan back into review with
    // its note.
    bool refusePlan(const DeletionPlan& plan);

    // The removal run, its reports and put back.
    // Cancel Remaining: the engine stops after the item in progress; the sheet says so to the end.
    void cancelRemaining();
    // Closes the plan sheet; closing the outcome of a run starts a new scan of its list.
    void closeFlow();
    // The version the reports carry: the bundle's, else "dev".
    std::string appVersion() const;
    // Quitting: the reports that could not be written are tried once more, on a worker that
    // quitting waits for.
    void saveUnsavedReports();
    // Reads the trashed items of the reports and whether each can go back, on a worker; only the
    // newest read is applied, and a refusal the system gave stays while the disk looks ready.
    void reloadPutBack();
    // Puts the items not already being put back back, one at a time on a worker, after any
    // earlier put back; then says what stayed in the Trash and starts a scan. Each answer changes
    // its own item alone, and the answers arrive a few at a time (PutBackQueue).
    void putBack(const std::vector<TrashedItem>& items);

    // The Always keep list, settings recovery, the helper and Spotlight. The store, helper, tool
    // and PAM calls run on workers; each outcome shows in the observed fields and the alert, and
    // `done` (when given) runs on the GUI thread once the outcome is in place.
    using Done = std::function<void()>;
    // Adds the path with the note, then copies the list and reapplies protection, also after a
    // refusal.
    void addAlwaysKeep(std::string path, std::optional<std::string> note, Done done = {});
    // Says "removed" only when the list held the id; protection is not lifted before a rescan.
    void removeAlwaysKeep(Uuid id, Done done = {});
    void retryAlwaysKeep(Done done = {});
    // Sets the unreadable list aside and continues with an empty one.
    void startNewAlwaysKeepList(Done done = {});
    // Applies the protection in force to every candidate on screen; only ever adds protection.
    void reapplyProtection();
    // The same with an engine already made (on a worker, by `protectionMaker`).
    void reapplyProtection(const ProtectionEngine& engine);
    // Makes the protection of the settings and home as they are now for a given Always keep
    // list; callable from any thread.
    std::function<ProtectionEngine(const std::vector<Exclusion>&)> protectionMaker() const;
    void retrySettings(Done done = {});
    // Switches the interface language at once and keeps the choice for the next start on a
    // worker; a failed save shows in the alert and the new language stays.
    void chooseLanguage(LanguageChoice choice, Done done = {});
    // Sets the unreadable settings file aside and writes the settings the store holds.
    void resetSettings(Done done = {});
    // Switches one protection rule and saves the switch; turning it on protects at once, turning
    // it off waits for a rescan and says so.
    void setProtectionRule(const std::string& ruleID, bool on);
    void refreshHelperStatus(Done done = {});
    // Pings an installed and approved helper; never sends to one that is not.
    void testHelper(Done done = {});
    void installHelper(Done done = {});
    void uninstallHelper(Done done = {});
    // Lists the root volume and every local, writable volume that is not a backup, one at a time.
    void refreshSpotlight(Done done = {});
    // Asks for a rebuild of the confirmed volume's index unless the cleanup brake pauses Spotlight
    // or a request is pending; `done` runs only for a request that was started.
    void rebuildSpotlightIndex(VolumeInfo volume, Done done = {});
    // The app became the active application: the cleanup brake's store may refresh, on a worker.
    void appBecameActive(Done done = {});

signals:
    void settingsChanged();
    void exclusionsChanged();
    void settingsProblemChanged();
    void exclusionProblemChanged();
    void resultsChanged();
    void scanStateChanged();
    void enabledProviderCountChanged();
    void scanControlChanged();
    void advancedReviewControlChanged();
    void planWorkflowChanged();
    void cleanupApprovalPendingChanged();
    void flowChanged();
    // The running flow's progress changed in place; the flow's stage did not.
    void runProgressChanged();
    void engineChanged();
    void pluginPlanReviewChanged();
    void accessChanged();
    void helperStatusChanged();
    void helperTestResultChanged();
    void helperAwaitingApprovalChanged();
    void spotlightApprovalPendingChanged();
    void spotlightChanged();
    void spotlightMessageChanged();
    void spotlightLoadingChanged();
    void reportsChanged();
    void trashedItemsChanged();
    void putBackStatesChanged();
    void putBackTimesChanged();
    void puttingBackChanged();
    void putBackGateChanged();
    void putBackLoadGenerationChanged();
    // After the field signals of one change of the put-back states, times or items on their
    // way: putBackChange() says which items it concerned. A step of a put back signals once.
    void putBackItemsChanged();
    void processInspectorChanged();
    void alertChanged();
    void alertPartsChanged();
    void selectionChanged();
    void sidebarChanged();
    void focusedChanged();
    void filterChanged();
    void searchChanged();
    void searchFocusRequestChanged();
    void expansionChanged();
    void showInspectorChanged();
    // The cleanup brake's store took a new brake (or lost it): read cleanupBrake() again; what
    // may be selected may have changed with it.
    void cleanupBrakeChanged();
    // The user authenticated for the plan under review: the removal run takes it from here.
    void planAuthenticated(const DeletionPlan& plan);

private:
    // Tests set the state the model's own operations change to picture one; only through this.
    friend class AppModelTestAccess;

    // Setters of state only the model's own operations change.
    // stores
    void setSettings(AppSettings value);
    void setExclusions(std::vector<Exclusion> value);
    void setSettingsProblem(std::optional<LocalizedMessage> value);
    void setExclusionProblem(std::optional<LocalizedMessage> value);
    // scan
    void setResults(ScanResults value);
    void setScanState(ScanState value);
    void setEnabledProviderCount(std::int64_t value);
    void setScanControl(std::shared_ptr<ScanControl> value);
    void setAdvancedReviewControl(std::shared_ptr<ScanControl> value);
    // plan
    void setPlanWorkflow(PlanWorkflow value);
    void setCleanupApprovalPending(bool value);
    void setFlow(std::optional<PlanFlow> value);
    void setEngine(std::shared_ptr<ExecutionEngine> value);
    void setPluginPlanReview(std::optional<PluginPlanReview> value);
    // helper
    void setHelperStatus(LocalizedMessage value);
    // Spotlight
    void setSpotlightApprovalPending(bool value);
    void setSpotlight(std::vector<SpotlightVolumeStatus> value);
    void setSpotlightMessage(std::optional<LocalizedMessage> value);
    void setSpotlightLoading(bool value);
    // history
    void setReports(std::vector<std::string> value);
    // put back
    void setTrashedItems(std::vector<TrashedItem> value);
    void setPutBackStates(std::map<std::string, PutBackState> value);
    void setPutBackTimes(std::map<std::string, Timestamp> value);
    void setPuttingBack(std::set<std::string> value);
    void setPutBackGate(std::shared_ptr<ReadGate> value);
    void setPutBackLoadGeneration(std::int64_t value);
    // processes
    void setProcessInspector(std::shared_ptr<const ProcessInspecting> value);
    // alerts
    // A composed alert: `alert` holds the parts' English texts, each followed by its separator,
    // and `alertParts` the parts, which alertText() renders in the interface language.
    void setAlertParts(std::vector<AlertPart> parts);
    // review
    void setSelection(SelectionModel value);
    void setSearchFocusRequest(std::int64_t value);
    enum class Notify { whenDifferent, always };

    // The one way an observed field changes: an equal value is stored silently unless the field
    // signals on every assignment.
    template <typename T>
    void assign(T& field, T value, void (AppModel::*changed)(), Notify notify) {
        if (notify == Notify::whenDifferent && field == value) return;
        field = std::move(value);
        emit(this->*changed)();
    }

    // After every assignment to `sidebar`: a new screen drops the focused row, and the first
    // visit to the Plugin Cleaner starts its scan.
    void sidebarDidChange(std::optional<SidebarItem> previous);

    // One plan build: its ids, method and generation, and how far its re-inspection got.
    struct PlanBuild;
    void reinspectNext(std::shared_ptr<PlanBuild> build);
    void finishPlanBuild(const std::shared_ptr<PlanBuild>& build);
    // Whether a build or quit step of `generation` may still show its result: no newer one was
    // started and the sheet still shows it preparing.
    bool isCurrentPlanBuild(std::int64_t generation) const;
    // A build or quit step of `generation` whose work failed: the sheet it still shows preparing
    // closes and the alert says why; a newer build or a closed sheet hears nothing of it.
    void dropFailedPlanBuild(std::int64_t generation, LocalizedMessage failure);
    // One Plugin Cleaner plan build: its ids, generations and the bundles checked so far.
    struct PluginPlanBuild;
    void reinspectNextBundle(std::shared_ptr<PluginPlanBuild> build);
    void finishPluginPlanBuild(PluginPlanBuild& build);
    bool isCurrentPluginPlanBuild(std::int64_t build) const;
    void runConfirmedPlan(std::shared_ptr<const DeletionPlan> plan);
    void endConfirmation(std::shared_ptr<const DeletionPlan> plan, const AuthenticationOutcome& outcome);

    // Makes the context of re-inspection from the model as it stands now; call the function on a
    // worker, as it asks the service manager whether the helper may inspect.
    std::function<ScanContext()> reinspectionContext() const;
    // The removal run after the user check: the engine made on a worker and run on its own
    // thread, its events followed on the GUI thread, then the report, the results and the
    // put-back list.
    void execute(std::shared_ptr<const DeletionPlan> plan);
    void followRun(const std::shared_ptr<ExecutionRun>& run, std::shared_ptr<ExecutionEventStream> events);
    // Shows the run's progress in the running flow, copying only the results not shown yet.
    void publishRunProgress(const ExecutionProgress& progress);
    ExecutionOptions runOptions(const DeletionPlan& plan) const;
    // A new report of a run starting now, without its plan and results: the protection and the
    // Always keep list in force, the scan it came from.
    AuditReport reportHeader() const;
    void endRun(const std::shared_ptr<ExecutionRun>& run);
    void updateResultsAfterRun(const ExecutionReport& report, std::function<void()> then);
    void updatePluginsAfterRun(const ExecutionReport& report, const std::optional<std::string>& reportURL);
    void finishRun(std::shared_ptr<const DeletionPlan> plan, ExecutionReport report,
                   std::optional<std::string> reportURL, std::optional<LocalizedMessage> reportProblem);
    // The put-back queue, on what it needs of the model; made at the first put back.
    void makePutBackQueue();
    // Takes what some answers of a put back changed, in one change.
    void takePutBackProgress(PutBackProgress progress);
    // Says that a change of the put-back fields concerned these items only (or, without them,
    // any item).
    void putBackItemsDidChange(std::optional<std::vector<std::string>> touched);

    // Applies one batch of the scan of `generation`, handed over in order by its task.
    void applyScanEvents(std::int64_t generation, std::vector<ScanEvent> events);

    // Copy what the store holds, then prune the selection.
    void takeExclusions(ExclusionStore::Snapshot snapshot);
    // After an Always keep call whose work failed, the store may hold what the model has not
    // seen: its list and problem are copied again and their protection applied.
    void followExclusionStore(Done done);
    void takeSettings(SettingsStore::Snapshot snapshot);
    // The next volume of a Spotlight refresh, or its end.
    void continueSpotlight(std::vector<VolumeInfo> volumes, std::vector<SpotlightVolumeStatus> found, Done done);
    enum class LaunchStage { notStarted, running, ended };
    struct StoreSnapshots {
        SettingsStore::Snapshot settings;
        ExclusionStore::Snapshot exclusions;
    };
    void applySnapshots(StoreSnapshots snapshots);
    void startCleanupBrake();
    // On a worker: finishes or undoes every removal its records show stopped half-way, closes in
    // the journal the runs it tells of that never ended and writes their reports, then tells the
    // user once; `done` runs after, on the GUI thread.
    void recoverInterruptedRuns(std::function<void()> done);
    void endLaunch();

    // Fixed for the model's life: the scan's own thread reads them while the GUI thread does.
    const Dependencies services_;
    std::vector<ProviderInfo> providers_;
    // A cache of what the names sort by; groups() fills it, so it changes in const calls.
    std::unique_ptr<NameSortKeys> nameKeys_;
    // Shared with the workers that write it, which may outlive the model.
    std::shared_ptr<SettingsSaveQueue> settingsSaves_;
    std::shared_ptr<LanguageSaveQueue> languageSaves_;
    ResultsChange resultsChange_;
    PutBackChange putBackChange_;
    // The running or last scan's task; destroyed first, so quitting cancels and joins it.
    std::unique_ptr<ScanTask> scanTask_;
    LaunchStage launchStage_ = LaunchStage::notStarted;
    std::vector<std::function<void()>> launchWaiters_;

    // The removal run in progress, and the put-back requests (a child of the model).
    std::shared_ptr<ExecutionRun> run_;
    PutBackQueue* putBackQueue_ = nullptr;
    // The reports of runs that could not be written: Put Back lists their items, and every reload
    // of its list and quitting try to write them again.
    std::vector<std::shared_ptr<UnsavedReport>> unsavedReports_;

    // stores
    AppSettings settings_{};
    std::vector<Exclusion> exclusions_{};
    std::optional<LocalizedMessage> settingsProblem_{};
    std::optional<LocalizedMessage> exclusionProblem_{};
    // scan
    ScanResults results_{};
    ScanState scanState_{ScanState::idle};
    std::int64_t enabledProviderCount_{};
    std::shared_ptr<ScanControl> scanControl_{};
    std::shared_ptr<ScanControl> advancedReviewControl_{};
    // plan
    PlanWorkflow planWorkflow_{};
    bool cleanupApprovalPending_{};
    std::optional<PlanFlow> flow_{};
    std::shared_ptr<ExecutionEngine> engine_{};
    std::optional<PluginPlanReview> pluginPlanReview_{};
    std::int64_t planBuildGeneration_{};
    // access
    std::vector<ProtectedLocationAccess> access_{};
    // helper
    LocalizedMessage helperStatus_{};
    std::optional<LocalizedMessage> helperTestResult_{};
    bool helperAwaitingApproval_{};
    // Spotlight
    bool spotlightApprovalPending_{};
    std::vector<SpotlightVolumeStatus> spotlight_{};
    std::optional<LocalizedMessage> spotlightMessage_{};
    bool spotlightLoading_{};
    // history
    std::vector<std::string> reports_{};
    // put back
    std::vector<TrashedItem> trashedItems_{};
    std::map<std::string, PutBackState> putBackStates_{};
    std::map<std::string, Timestamp> putBackTimes_{};
    std::set<std::string> puttingBack_{};
    std::shared_ptr<ReadGate> putBackGate_{std::make_shared<ReadGate>()};
    std::int64_t putBackLoadGeneration_{};
    // processes
    std::shared_ptr<const ProcessInspecting> processInspector_{};
    // alerts
    std::optional<LocalizedMessage> alert_{};
    std::vector<AlertPart> alertParts_{};
    // review
    SelectionModel selection_{};
    std::optional<SidebarItem> sidebar_{SidebarItem::overview};
    std::optional<std::string> focused_{};
    ClassFilter filter_{ClassFilter::all};
    std::string search_{};
    std::int64_t searchFocusRequest_{};
    GroupExpansion expansion_{};
    bool showInspector_{true};
};

}  // namespace qm
