// The Plugin Cleaner's scan lifecycle, its host choices and the hooks of the plan flow.
#include "app/plugins/PluginCleanerModel.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/PendingEvents.h"
#include "app/model/WorkerFlow.h"
#include "app/plugins/PlanKeepContextSnapshot.h"
#include "app/plugins/PluginBundleProtection.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginKeepRules.h"
#include "core/plugins/PluginZones.h"
#include "core/scan/PluginInventoryService.h"

namespace qm {

PluginCleanerModel::PluginCleanerModel(MachineDescription machine, QObject* parent, Inventory inventory)
    : QObject(parent),
      machine_(std::move(machine)),
      keepSnapshot_(std::make_shared<PlanKeepContextSnapshot>()),
      latestChoices_(std::make_shared<LatestChoices>()),
      inventory_(inventory ? std::move(inventory) : Inventory(PluginInventoryService::scan)) {
    // With no app attached yet, this stores the default choices and no hosts under generation 0.
    storeKeepContext();
}

PluginCleanerModel::~PluginCleanerModel() {
    // Nobody reads a scan's events once the model is gone, so the scan need not run on.
    if (control_) control_->cancel();
}

void PluginCleanerModel::attach(AppModel& app) {
    app_ = &app;
    // The keep context follows the host choices, which live in the settings.
    connect(&app, &AppModel::settingsChanged, this, &PluginCleanerModel::storeKeepContext);
    // Stored at once as well, since choices() reads the app's settings from here on and
    // settingsChanged tells only of later edits.
    storeKeepContext();
}

bool PluginCleanerModel::canScan() const {
    // The null test comes first because the others use the app; app_ is a QPointer, so it also
    // reads as null once the app is destroyed.
    if (!app_ || state_ == ScanState::scanning || app_->settingsProblem()) return false;
    return !app_->isPluginPlanOpen();
}

void PluginCleanerModel::scan() {
    // Tested here too, so a call during a running scan leaves that scan's generation, bundles and
    // control untouched.
    if (!app_ || !canScan()) return;
    const std::int64_t generation = generation_ + 1;
    // From here on handle() drops whatever the previous scan still delivers, because its events
    // carry the old number.
    assign(generation_, generation, &PluginCleanerModel::generationChanged);
    // A run of a plan from the previous scan no longer finds a keep context to move bundles under.
    storeKeepContext();
    setState(ScanState::scanning);
    assign(roots_, {}, &PluginCleanerModel::rootsChanged);
    // groups_ holds pointers into bundles_, so it goes before the bundles do; a listener to
    // bundlesChanged then gathers the groups afresh.
    groups_.reset();
    assign(bundles_, {}, &PluginCleanerModel::bundlesChanged);
    setLastRun(std::nullopt);
    assign(scanFailure_, {}, &PluginCleanerModel::scanFailureChanged);
    control_ = std::make_shared<ScanControl>();
    ScanContext context = app_->makeScanContext(control_);
    // Copied before the context is moved into the worker's closure below; settleProtection
    // compares it with the protection in force at the end.
    scanProtection_ = context.protection;
    // Shared by the worker, which adds events, and the GUI thread, which takes them.
    auto pending = std::make_shared<PendingEvents<PluginScanEvent>>();
    WorkerFlow::run(
        this,
        [context = std::move(context), inventory = inventory_, model = QPointer<PluginCleanerModel>(this), generation,
         pending] {
            // Each bundle is judged here by the protection the scan started with, so that the end of
            // the scan need not judge them all again on the GUI thread.
            const PluginRules::PluginZones zones(*context.pluginLocations, false);
            // This callback runs on the worker, so it touches only the event, the context, the
            // zones and the pending list, and no field of the model.
            inventory(context, [&](PluginScanEvent event) {
                if (auto* bundle = std::get_if<PluginScanEvent::Bundle>(&event.value)) {
                    PluginBundleProtection::mark(bundle->candidate, context.protection, zones);
                }
                // A delivery is queued only when add returns true, and it hands over whatever take
                // returns then, so several events can share one call of the event loop.
                if (!pending->add(std::move(event))) return;
                auto* application = QCoreApplication::instance();
                if (application == nullptr) return;
                QMetaObject::invokeMethod(
                    application,
                    [model, generation, pending] {
                        // The model is tested on the GUI thread, where it lives, so it cannot be
                        // destroyed between the test and the call.
                        if (model) model->handle(pending->take(), generation);
                    },
                    Qt::QueuedConnection);
            });
        },
        [this, generation, pending](WorkOutcome<void> ended) {
            // A scan that ran to its end said so itself; one that threw ends here, after the events
            // it reported before.
            if (!ended.error()) return;
            // Events still pending are applied first: once the scan has ended, endFailedScan
            // settles protection and selection over the bundles present then.
            handle(pending->take(), generation);
            endFailedScan(ended, generation);
        });
}

void PluginCleanerModel::endFailedScan(const WorkOutcome<void>& ended, std::int64_t generation) {
    // The state test covers a scan that reported its Finished event and threw afterwards: it keeps
    // the end it reported. The generation test covers one that a newer scan has replaced.
    if (generation != generation_ || state_ != ScanState::scanning) return;
    // Told before the state changes: the views redraw the scan's status on that change.
    if (!ended.wasCancelled()) assign(scanFailure_, ended.failure(), &PluginCleanerModel::scanFailureChanged);
    // Ending through apply gives a failed scan the same steps as any other end: the state, the
    // scan time and the settled protection.
    apply(PluginScanEvent{PluginScanEvent::Finished{.cancelled = true}});
}

void PluginCleanerModel::handle(PluginScanEvent event, std::int64_t generation) {
    std::vector<PluginScanEvent> one;
    one.push_back(std::move(event));
    handle(std::move(one), generation);
}

void PluginCleanerModel::handle(std::vector<PluginScanEvent> events, std::int64_t generation) {
    // Checked once for the whole batch, as the events of one pending list belong to one scan.
    if (generation != generation_) return;
    // Bundles that came together are announced once: each announcement redraws the page.
    bool bundlesAdded = false;
    for (PluginScanEvent& event : events) {
        if (auto* bundle = std::get_if<PluginScanEvent::Bundle>(&event.value)) {
            // The id is copied out first because the candidate holding it is moved from in the
            // next call.
            const CandidateID id = bundle->candidate.id;
            bundles_.insert_or_assign(id, std::move(bundle->candidate));
            // Needed for a replaced bundle as well as a new one, since its group may differ from
            // before.
            groups_.reset();
            bundlesAdded = true;
            continue;
        }
        // Announces the bundles gathered so far before another kind of event is applied, which
        // keeps the signals in the events' order. For example, bundle, bundle, root, bundle gives
        // bundlesChanged, rootsChanged, bundlesChanged.
        if (std::exchange(bundlesAdded, false)) emit bundlesChanged();
        apply(std::move(event));
    }
    if (bundlesAdded) emit bundlesChanged();
}

void PluginCleanerModel::apply(PluginScanEvent event) {
    if (auto* hosts = std::get_if<PluginScanEvent::Hosts>(&event.value)) {
        assign(hosts_, std::optional{std::move(hosts->detection)}, &PluginCleanerModel::hostsChanged);
        // Detected hosts feed both the families in force and the installs of the keep context, so
        // the stored one is renewed with them.
        storeKeepContext();
    } else if (auto* root = std::get_if<PluginScanEvent::Root>(&event.value)) {
        roots_.push_back(std::move(root->coverage));
        emit rootsChanged();
    } else if (const auto* finished = std::get_if<PluginScanEvent::Finished>(&event.value)) {
        // The state must leave scanning before settleProtection runs, because refreshSelectable
        // does nothing during a scan. A cancelled scan gets a scan time too.
        setState(finished->cancelled ? ScanState::cancelled : ScanState::finished);
        assign(scannedAt_, std::optional{now()}, &PluginCleanerModel::scannedAtChanged);
        settleProtection();
    }
}

void PluginCleanerModel::settleProtection() {
    // Taken out of the field, so it counts for this end of scan alone. It is none when
    // applyCheckedCandidates brought in other bundles meanwhile, and then every bundle is judged
    // again.
    const std::optional<ProtectionEngine> judgedBy = std::exchange(scanProtection_, std::nullopt);
    if (!app_) {
        refreshSelectable();
        return;
    }
    const ProtectionEngine inForce = app_->protection();
    // Bundles the scan's own protection judged need judging again only when protection changed.
    if (judgedBy && PluginBundleProtection::sameRules(*judgedBy, inForce)) {
        refreshSelectable();
    } else {
        // Reached, for example, when the user added an Always keep entry during the scan: the
        // exclusions differ, so the marks made on the worker may be too few.
        applyProtection(inForce, app_->pluginLocations());
    }
}

void PluginCleanerModel::applyCheckedCandidates(const std::vector<Candidate>& candidates) {
    // Returns before scanProtection_ is dropped, so an empty list does not cost a running scan its
    // shortcut at the end.
    if (candidates.empty()) return;
    for (const Candidate& candidate : candidates) bundles_.insert_or_assign(candidate.id, candidate);
    groups_.reset();
    // These were judged elsewhere: the end of a running scan judges every bundle again.
    scanProtection_.reset();
    emit bundlesChanged();
}

void PluginCleanerModel::applyRunResults(const std::vector<CandidateID>& removed) {
    std::size_t erased = 0;
    // erase returns 1 for a bundle that was there and 0 otherwise, so unknown or repeated ids add
    // nothing and a run that removed none of these bundles sends no signal.
    for (const CandidateID& id : removed) erased += bundles_.erase(id);
    // Dropped before the signal, because the groups may still point at the erased bundles.
    groups_.reset();
    if (erased > 0) emit bundlesChanged();
}

void PluginCleanerModel::clearSelection() { setSelection(SelectionModel{}); }

void PluginCleanerModel::setExpanded(std::set<PluginFormat> value) {
    assign(expanded_, std::move(value), &PluginCleanerModel::expandedChanged);
}

void PluginCleanerModel::setSearch(std::string value) {
    assign(search_, std::move(value), &PluginCleanerModel::searchChanged);
}

void PluginCleanerModel::setSearchFocusRequest(std::int64_t value) {
    assign(searchFocusRequest_, value, &PluginCleanerModel::searchFocusRequestChanged);
}

void PluginCleanerModel::setLastRun(std::optional<LastRun> value) {
    assign(lastRun_, std::move(value), &PluginCleanerModel::lastRunChanged);
}

// Returns a copy, so callers can edit it freely; nothing reaches the settings except through
// editChoices.
PluginChoices PluginCleanerModel::choices() const {
    if (!app_ || !app_->settings().pluginChoices) return PluginChoices{};
    return *app_->settings().pluginChoices;
}

// Several hosts of one family count once. During a new scan the hosts of the previous one still
// answer, until its Hosts event replaces them.
std::set<DAWFamily> PluginCleanerModel::detectedFamilies() const {
    std::set<DAWFamily> families;
    if (hosts_) {
        for (const DetectedHost& host : hosts_->hosts) families.insert(host.family);
    }
    return families;
}

void PluginCleanerModel::setMode(PluginChoiceMode mode) {
    editChoices([mode](PluginChoices& choices) { choices.mode = mode; });
}

void PluginCleanerModel::toggleFamily(DAWFamily family) {
    // Worked out before the edit, because the edit sees only the stored choices, while a family
    // can also be in force through a detected host.
    const bool inForce = PluginKeepRules::effectiveFamilies(choices(), detectedFamilies()).contains(family);
    editChoices([family, inForce](PluginChoices& choices) { PluginKeepRules::setFamily(choices, family, !inForce); });
}

void PluginCleanerModel::setOtherHost(bool otherHost) {
    editChoices([otherHost](PluginChoices& choices) { choices.otherHost = otherHost; });
}

// Every change of the host choices passes through here. The keep context is not stored here but
// through the settingsChanged connection made in attach. Without an app the edit is not applied,
// and only the selection is refreshed.
void PluginCleanerModel::editChoices(const std::function<void(PluginChoices&)>& edit) {
    if (app_) {
        PluginChoices edited = choices();
        edit(edited);
        {
            // The lock ends with this block, before changeSettings gets a closure that takes the
            // same mutex; held any longer, it would deadlock if the closure ran on this thread.
            const std::lock_guard lock(latestChoices_->mutex);
            latestChoices_->choices = std::move(edited);
        }
        // Every view and rule sees the choices at once; the file follows on a worker, with the
        // latest choices however many saves wait.
        app_->changeSettings([latest = latestChoices_](AppSettings& settings) {
            // Reads the shared choices when it runs rather than when it was made: after edits A
            // and B, a late save queued for A still writes B.
            const std::lock_guard lock(latest->mutex);
            settings.pluginChoices = latest->choices;
        });
    }
    refreshSelectable();
}

PluginKeepContext PluginCleanerModel::keepContext() const {
    const PluginChoices current = choices();
    std::map<DAWFamily, std::vector<HostInstall>> installs;
    if (hosts_) {
        // Installs of the same family gather in one list. A family the user checked without a
        // detected host is in force but has no entry here.
        for (const DetectedHost& host : hosts_->hosts) installs[host.family].push_back(host.hostInstall());
    }
    return PluginKeepContext::make(current.mode, PluginKeepRules::effectiveFamilies(current, detectedFamilies()),
                                   current.otherHost, installs);
}

// The closure owns a share of the snapshot and does not refer to the model, so a removal run may
// call it from its own thread, even after the model is gone. One made for generation 3 returns
// none as soon as scan() stores generation 4.
std::function<std::optional<PlanKeepContext>()> PluginCleanerModel::livePluginContext(std::int64_t generation) const {
    return [snapshot = keepSnapshot_, generation] { return snapshot->load(generation); };
}

// Storing again under the same generation replaces the context, so closures already handed out see
// the newest choices and hosts.
void PluginCleanerModel::storeKeepContext() { keepSnapshot_->store(generation_, PlanKeepContext::from(keepContext())); }

std::string PluginCleanerModel::scanButtonHelp() const {
    LocalizedMessage help = L::plugins::toolbarScanHelpRescan();
    // Unreadable settings come before the missing scan time, since they prevent scanning whether
    // or not a scan has been made.
    if (app_ && app_->settingsProblem()) {
        help = L::plugins::toolbarScanHelpSettingsUnreadable();
    } else if (!scannedAt_) {
        help = L::plugins::toolbarScanHelpScan();
    }
    // Without an app there is no localizer, so the message's English text is used.
    return app_ ? app_->localizer().text(help) : help.english;
}

std::string PluginCleanerModel::machineLine() const {
    const LocalizedMessage line = machine_.headerText();
    return app_ ? app_->localizer().text(line) : line.english;
}

Timestamp PluginCleanerModel::now() const {
    // The app's clock is used when it has one, so the scan time follows the same source as the
    // app; otherwise the system clock.
    if (app_ && app_->services().clock) return app_->services().clock();
    return std::chrono::system_clock::now();
}

}  // namespace qm
