// The main scan: starting it, pausing, resuming and cancelling it, merging its events into the
// results, and the scan contexts and settings saves around it.
#include <algorithm>

#include <QMetaObject>

#include "app/model/AppModel.h"
#include "app/model/HelperAvailability.h"
#include "app/model/ScanTask.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/plugins/PluginFolders.h"
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "core/privileged/PrivilegedInspector.h"
#include "core/system/FreedMemory.h"

namespace qm {

namespace {

// The source an event concerns; none for the events of the whole scan.
std::optional<ProviderID> concernedSource(const ScanEvent& event) {
    return std::visit(
        [](const auto& value) -> std::optional<ProviderID> {
            using Event = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Event, ScanEvent::Candidate>) {
                return value.candidate.providerID;
            } else if constexpr (std::is_same_v<Event, ScanEvent::Coverage>) {
                return value.coverage.providerID;
            } else if constexpr (requires { value.providerID; }) {
                return value.providerID;
            } else {
                return std::nullopt;
            }
        },
        event.value);
}

// The app's measurer keeps 50 examples of each kind and 50 denied paths.
DirectoryMeasurer recordingFifty() {
    DirectoryMeasurer measurer;
    measurer.maxMatchesRecorded = 50;
    measurer.maxDeniedRecorded = 50;
    return measurer;
}

// What every scan context of the model shares: the settings' scope, the protection in force, the
// policy in force, the measurer's limits and the I/O budget.
ScanContextFields commonFields(const AppModel& model, std::shared_ptr<ScanControl> control) {
    const Dependencies& services = model.services();
    return ScanContextFields{
        .user = model.user(),
        .scope = model.settings().scope,
        .protection = model.protection(),
        .control = std::move(control),
        .tools = services.tools,
        .processes = services.processInspector,
        .apps = nullptr,
        .measurer = recordingFifty(),
        .ioBudget = services.ioBudget,
        .now = services.clock,
        .hashCache = nullptr,
        .privileged = nullptr,
        .policy = model.removalPolicy(),
        .grantedRoots = std::nullopt,
        .advancedReviewControl = nullptr,
        .pluginLocations = services.pluginLocations,
        .cleanupRules = nullptr,
        .pluginRules = nullptr,
    };
}

}  // namespace

void AppModel::startScan() {
    if (scanState_ == ScanState::scanning || scanState_ == ScanState::paused) return;
    if (settingsProblem_) {
        if (!alert_) setAlert(L::model::settingsUnreadable());
        return;
    }
    scanTask_.reset();
    std::int64_t generation = 0;
    updateResults([&generation](ScanResults& results) { generation = results.beginScan(); });
    setScanState(ScanState::scanning);

    const ScanScope& scope = settings_.scope;
    std::int64_t enabled = 0;
    for (const ProviderInfo& provider : providers_) enabled += scope.includes(provider.id) ? 1 : 0;
    setEnabledProviderCount(enabled);

    auto control = std::make_shared<ScanControl>();
    setScanControl(control);
    setAdvancedReviewControl(control->makeChild());
    ScanContextFields fields = commonFields(*this, control);
    fields.advancedReviewControl = advancedReviewControl_;

    // The hash cache may still be loading and the helper's state needs the service manager:
    // both are waited for on the task's thread.
    ScanTask::Start start = [fields = std::move(fields), cache = services_.hashCache,
                             coordinator = services_.coordinator,
                             inspector = [this] { return gatedInspector(); }]() mutable {
        try {
            if (cache.valid()) fields.hashCache = cache.get();
        } catch (const std::exception&) {
            fields.hashCache = nullptr;
        }
        fields.privileged = inspector();
        return coordinator->start(ScanContext(std::move(fields)));
    };
    // The task is joined before the model goes, so `this` stays valid on its thread; a batch
    // still queued when the model goes is dropped with it.
    ScanTask::Deliver deliver = [this, generation](std::vector<ScanEvent> events) {
        auto batch = std::make_shared<std::vector<ScanEvent>>(std::move(events));
        QMetaObject::invokeMethod(
            this, [this, generation, batch] { applyScanEvents(generation, std::move(*batch)); }, Qt::QueuedConnection);
    };
    scanTask_ =
        std::make_unique<ScanTask>(control, std::move(start), std::chrono::steady_clock::now, std::move(deliver));
}

void AppModel::applyScanEvents(std::int64_t generation, std::vector<ScanEvent> events) {
    if (results_.generation != generation) return;
    // The review's sources may have been turned off since their events were sent.
    if (!settings_.scope.includeAdvancedReview) {
        std::erase_if(events, [](const ScanEvent& event) {
            const auto source = concernedSource(event);
            return source && ScanScope::advancedReviewProviders().contains(*source);
        });
    }
    if (events.empty()) return;
    std::optional<ScanSummary> finished;
    const auto apply = [&](ScanResults& results) {
        for (ScanEvent& event : events) {
            if (const auto* end = std::get_if<ScanEvent::Finished>(&event.value)) finished = end->summary;
            results.apply(std::move(event), generation);
        }
    };
    // A batch of found candidates tells which it brought, so the review follows only those; a
    // source or the scan that ends may drop candidates or mark them stale.
    const bool endsSomething = std::any_of(events.begin(), events.end(), [](const ScanEvent& event) {
        return std::holds_alternative<ScanEvent::ProviderFinished>(event.value) ||
               std::holds_alternative<ScanEvent::Finished>(event.value);
    });
    if (endsSomething) {
        updateResults(apply);
    } else {
        std::vector<CandidateID> found;
        for (const ScanEvent& event : events) {
            if (const auto* candidate = std::get_if<ScanEvent::Candidate>(&event.value)) {
                found.push_back(candidate->candidate.id);
            }
        }
        updateResults(apply, std::move(found));
    }
    if (!finished) return;
    setScanState(finished->wasCancelled ? ScanState::cancelled : ScanState::finished);
    pruneSelection();
    AppSettings settings = settings_;
    settings.lastScan = *finished;
    setSettings(std::move(settings));
    saveSettings([summary = *finished](AppSettings& saved) { saved.lastScan = summary; });
    // The scan's thread gave its freed pages back before this batch came in; what the batch and
    // the events before it held is freed only as this returns, so it goes back once they are.
    QMetaObject::invokeMethod(
        this, [] { giveBackFreedMemory(); }, Qt::QueuedConnection);
}

void AppModel::pauseScan() {
    if (scanState_ != ScanState::scanning || !scanControl_) return;
    scanControl_->pause();
    setScanState(ScanState::paused);
}

void AppModel::resumeScan() {
    if (scanState_ != ScanState::paused || !scanControl_) return;
    scanControl_->resume();
    setScanState(ScanState::scanning);
}

void AppModel::cancelScan() {
    if ((scanState_ != ScanState::scanning && scanState_ != ScanState::paused) || !scanControl_) return;
    scanControl_->cancel();
}

void AppModel::setAdvancedReview(bool on) {
    changeSettings([on](AppSettings& settings) { settings.scope.includeAdvancedReview = on; });
    if (!on) {
        prunePlan(L::model::planNoteReviewTurnedOff());
    } else if (scanState_ != ScanState::scanning && scanState_ != ScanState::paused) {
        startScan();
    }
}

void AppModel::changeSettings(const SettingsChange& change) {
    AppSettings changed = settings_;
    change(changed);
    setSettings(std::move(changed));
    saveSettings(change);
}

void AppModel::saveSettings(SettingsChange change) {
    struct Failure {
        AppSettings stored;
        LocalizedMessage reason;
    };
    settingsSaves_->queue(std::move(change));
    WorkerFlow::run(
        this,
        [saves = settingsSaves_, store = services_.settingsStore]() -> std::optional<Failure> {
            try {
                saves->writeQueued();
                return std::nullopt;
            } catch (const std::exception& error) {
                return Failure{store->settings(), LocalizedMessage::describing(error)};
            }
        },
        [this](WorkOutcome<std::optional<Failure>> outcome) {
            // Without the stored settings to go back to, the settings in force stay.
            if (auto failed = outcome.failure()) return setAlert(L::alert::settingsSaveFailed(*failed));
            const std::optional<Failure>& failure = outcome.value();
            if (!failure) return;
            setSettings(failure->stored);
            setAlert(L::alert::settingsSaveFailed(failure->reason));
        },
        WorkerFlow::AtQuit::keep);
}

ScanContext AppModel::makeScanContext(std::shared_ptr<ScanControl> control) const {
    ScanContextFields fields = commonFields(*this, std::move(control));
    fields.processes = processInspector_;
    return ScanContext(std::move(fields));
}

std::vector<std::string> AppModel::pluginRootPaths() const {
    std::vector<std::string> paths;
    for (const PluginRoot& root : PluginFolders::roots(services_.pluginLocations)) paths.push_back(root.path);
    return paths;
}

RemovalPolicy AppModel::removalPolicy() const { return RemovalPolicy{cleanupBrake()}; }

std::function<std::optional<RemovalPolicy>()> AppModel::livePolicy() const {
    std::weak_ptr<CleanupBrakeStoring> store = services_.brakeStore;
    return [store]() -> std::optional<RemovalPolicy> {
        const auto current = store.lock();
        return RemovalPolicy{current ? current->brake() : std::nullopt};
    };
}

std::shared_ptr<PrivilegedExecuting> AppModel::gatedHelper() const {
    return std::make_shared<CleanupBrakePrivilegedExecutor>(services_.helper, std::nullopt, livePolicy());
}

std::shared_ptr<PrivilegedInspecting> AppModel::gatedInspector() const {
    if (!services_.helper || !HelperAvailability::enabledWithin(services_.helper, services_.helperAnswerWait)) {
        return nullptr;
    }
    return std::make_shared<PrivilegedInspector>(gatedHelper());
}

}  // namespace qm
