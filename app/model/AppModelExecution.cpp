// The removal run of a confirmed plan: the engine on a thread of its own, its events followed on
// the GUI thread, then the audit report, the updated results and the put-back list.
#include <algorithm>

#include "app/brake/WebsiteCleanupRunBrake.h"
#include "app/model/AppModel.h"
#include "app/model/ExecutionEventPump.h"
#include "app/model/ExecutionRun.h"
#include "app/model/UnsavedReport.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/InterruptedRuns.h"
#include "core/privileged/PrivilegedRemover.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {

namespace {

// Outcomes whose item is gone from the disk, and those whose candidate is looked at again.
bool removedOrTrashed(const ItemOutcome& outcome) {
    return std::holds_alternative<ItemOutcome::Removed>(outcome.value) ||
           std::holds_alternative<ItemOutcome::MovedToTrash>(outcome.value);
}

// A run's engine, made on a worker, the engine's own copy of the plan and the room kept for the
// run's report.
struct EngineForRun {
    std::shared_ptr<ExecutionEngine> engine;
    DeletionPlan plan;
    std::shared_ptr<AuditReportRoom> reportRoom;
};

// Where the report went, or why it could not be written and the report itself, kept for Put Back.
struct ReportWriting {
    std::optional<std::string> location;
    std::optional<LocalizedMessage> problem;
    std::shared_ptr<UnsavedReport> unsaved;
};

std::vector<std::string> exclusionPaths(const std::vector<Exclusion>& exclusions) {
    std::vector<std::string> paths;
    for (const Exclusion& exclusion : exclusions) paths.push_back(exclusion.path);
    return paths;
}

}  // namespace

std::string AppModel::appVersion() const { return services_.appVersion.value_or("dev"); }

AuditReport AppModel::reportHeader() const {
    // The profile's rules are counted, never compiled: those on, as the Protection screen counts them.
    const ProtectionProfile profile =
        settings_.applyingOverrides(MusicProductionProfile::profile(services_.user.homeDirectory));
    const auto rulesOn = std::count_if(profile.rules.begin(), profile.rules.end(),
                                       [](const ProtectionRule& rule) { return rule.isEnabled; });
    return AuditReport{
        .id = Uuid::random(),
        .createdAt = services_.clock(),
        .appVersion = appVersion(),
        .scanSummary = results_.summary,
        .plan = {},
        .execution = {},
        .protectionProfileName = std::string(MusicProductionProfile::name),
        .protectionRuleCount = static_cast<std::int64_t>(rulesOn),
        .exclusions = exclusionPaths(exclusions_),
    };
}

void AppModel::saveUnsavedReports() {
    if (unsavedReports_.empty()) return;
    WorkerFlow::run(
        this,
        [reports = services_.settingsStore->reportsDirectory(), unsaved = unsavedReports_] {
            for (const std::shared_ptr<UnsavedReport>& report : unsaved) report->retry(reports);
        },
        [](WorkOutcome<void>) {}, WorkerFlow::AtQuit::keep);
}

ExecutionOptions AppModel::runOptions(const DeletionPlan& plan) const {
    // A brake seen once during the run stays in force to its end, even when the store lifts it.
    // Read on the engine's thread from the store's snapshot; the GUI thread is never asked.
    auto runBrake = std::make_shared<WebsiteCleanupRunBrake>();
    std::function<RemovalPolicy()> live = [current = livePolicy(), runBrake] {
        return RemovalPolicy{runBrake->observe(current()->cleanupBrake)};
    };
    // Each privileged removal is gated with the source of its own item.
    std::shared_ptr<PrivilegedRemoving> privileged;
    if (plan.needsAdministrator()) privileged = std::make_shared<PrivilegedRemover>(services_.helper);
    return ExecutionOptions{
        .trustedRoot = "/",
        .allowedRoots = std::vector<std::string>{services_.user.homeDirectory},
        .quitRequester = services_.quitRequester,
        .privileged = std::move(privileged),
        .volumePathForMeasurement = "/",
        .excludedPaths = std::nullopt,
        .verification = MeasureOptions::standard(),
        .alwaysKeep = exclusionPaths(exclusions_),
        .policy = removalPolicy(),
        .quitGrace = 5.0,
        .livePolicy = std::move(live),
        .pluginLocations = services_.pluginLocations,
        .pluginAllowedRoots = pluginRootPaths(),
        // Read on the engine's thread from the Plugin Cleaner's snapshot, never from the GUI thread.
        .pluginContext = livePluginContext(plan),
    };
}

void AppModel::execute(std::shared_ptr<const DeletionPlan> plan) {
    if (refusePlan(*plan)) {
        setCleanupApprovalPending(false);
        return;
    }
    auto run = std::make_shared<ExecutionRun>(plan);
    run_ = run;
    AuditReport draft = reportHeader();
    run->keepReportHeader(draft);
    setFlow(PlanFlow{PlanFlow::Running{run->progress()}});
    // Compiling the protection and copying a plan of thousands of items take long: the engine is
    // made on a worker, from the protection, the Always keep list and the options in force now.
    WorkerFlow::run(
        this,
        [makeEngine = services_.makeEngine, protect = protectionMaker(), exclusions = exclusions_,
         journalURL = services_.settingsStore->journalURL(), reports = services_.settingsStore->reportsDirectory(),
         plan, draft = std::move(draft)]() mutable {
            // Kept before anything moves: a disk the run fills still takes its report, and a run
            // that never ends leaves its plan for the report the next start writes.
            draft.plan = *plan;
            std::optional<AuditReportRoom> room = AuditReportRoom::reserve(reports, draft);
            return EngineForRun{makeEngine(protect(exclusions), std::make_shared<ExecutionJournal>(journalURL)), *plan,
                                room ? std::make_shared<AuditReportRoom>(std::move(*room)) : nullptr};
        },
        [this, run, plan, options = runOptions(*plan)](WorkOutcome<EngineForRun> made) mutable {
            // An engine that could not be made ends the run before any item, each failing with why.
            if (auto failure = made.failure()) {
                run->failToStart(std::move(*failure));
                return endRun(run);
            }
            // The stores, the Plugin Cleaner or the brake may have changed while the engine was made:
            // a plan that may no longer run goes back to review before its engine sees it.
            if (refusePlan(*plan)) {
                run_.reset();
                setCleanupApprovalPending(false);
                return;
            }
            std::shared_ptr<ExecutionEngine> engine = std::move(made.value().engine);
            run->keepReportRoom(std::move(made.value().reportRoom));
            setEngine(engine);
            std::shared_ptr<ExecutionEventStream> events =
                engine->run(std::move(made.value().plan), std::move(options));
            // Cancel Remaining may have come while the engine was made; the run has only begun.
            if (run->progress().cancelRequested) engine->cancel();
            followRun(run, std::move(events));
        });
}

void AppModel::followRun(const std::shared_ptr<ExecutionRun>& run, std::shared_ptr<ExecutionEventStream> events) {
    ExecutionEventPump::drain(
        this, std::move(events),
        [this, run](const std::vector<ExecutionEvent>& batch) {
            // Taken a batch at a time, so a GUI thread that fell behind takes the items it missed at once.
            bool changed = false;
            for (const ExecutionEvent& event : batch) changed = run->apply(event) || changed;
            if (changed && run_ == run) publishRunProgress(run->progress());
        },
        [this, run] { endRun(run); });
}

void AppModel::publishRunProgress(const ExecutionProgress& progress) {
    auto* running = flow_ ? std::get_if<PlanFlow::Running>(&flow_->value) : nullptr;
    if (running == nullptr || running->progress.plan != progress.plan) return;
    // The results only grow: those shown are a prefix of the run's.
    ExecutionProgress& shown = running->progress;
    const auto first = progress.results.begin() + static_cast<std::ptrdiff_t>(shown.results.size());
    shown.results.insert(shown.results.end(), first, progress.results.end());
    shown.current = progress.current;
    shown.cancelRequested = progress.cancelRequested;
    emit runProgressChanged();
}

void AppModel::cancelRemaining() {
    if (run_ && flow_ && std::holds_alternative<PlanFlow::Running>(flow_->value)) {
        run_->requestCancel();
        publishRunProgress(run_->progress());
    }
    if (engine_) engine_->cancel();
}

void AppModel::endRun(const std::shared_ptr<ExecutionRun>& run) {
    setEngine(nullptr);
    run_.reset();
    // Shared, not copied: the plan and the report of a long run are copied into the audit report
    // on the worker that writes it, never on the GUI thread; the report is moved into the outcome
    // once that worker is done with it.
    auto execution = std::make_shared<ExecutionReport>(run->takeReport(services_.clock()));
    std::shared_ptr<const DeletionPlan> plan = run->progress().plan;
    AuditReport audit = run->takeReportHeader();
    audit.createdAt = services_.clock();
    WorkerFlow::run(
        this,
        [reports = services_.settingsStore->reportsDirectory(), journalPath = services_.settingsStore->journalURL(),
         audit = std::move(audit), plan, execution, room = run->takeReportRoom()]() mutable {
            audit.plan = *plan;
            audit.execution = *execution;
            try {
                return ReportWriting{UnsavedReport::save(reports, audit, room.get()).json, std::nullopt, nullptr};
            } catch (const std::exception& error) {
                // Without a room the journal alone tells the next start to write it.
                ExecutionJournal(journalPath).appendRecord(InterruptedRuns::reportNotWritten(plan->id));
                return ReportWriting{std::nullopt, ExecutionEngine::errorMessage(error),
                                     std::make_shared<UnsavedReport>(std::move(audit), std::move(room))};
            }
        },
        [this, plan, execution](WorkOutcome<ReportWriting> written) {
            // A report that cannot be written leaves the outcome without its location and says
            // so; Put Back keeps it and writes it once there is room.
            ReportWriting writing;
            if (auto failure = written.failure()) {
                writing.problem = std::move(failure);
            } else {
                writing = std::move(written.value());
            }
            if (writing.unsaved) unsavedReports_.push_back(std::move(writing.unsaved));
            std::optional<LocalizedMessage> problem;
            if (writing.problem) problem = L::plan::resultReportNotWritten(*writing.problem);
            if (planWorkflow_ != PlanWorkflow::roomfind) {
                updatePluginsAfterRun(*execution, writing.location);
                finishRun(plan, std::move(*execution), std::move(writing.location), std::move(problem));
                return;
            }
            updateResultsAfterRun(*execution, [this, plan, execution, reportURL = writing.location, problem] {
                setSelection(SelectionModel{});
                finishRun(plan, std::move(*execution), reportURL, problem);
            });
        },
        WorkerFlow::AtQuit::keep);
}

void AppModel::updatePluginsAfterRun(const ExecutionReport& report, const std::optional<std::string>& reportURL) {
    if (!services_.plugins) return;
    std::vector<CandidateID> gone;
    for (const ItemResult& result : report.results) {
        if (removedOrTrashed(result.outcome)) gone.push_back(result.id);
    }
    PluginCleanerModeling& plugins = *services_.plugins;
    plugins.applyRunResults(gone);
    plugins.clearSelection();
    const auto moved = static_cast<std::int64_t>(gone.size());
    plugins.setLastRun(PluginLastRun{
        .moved = moved,
        .notMoved = static_cast<std::int64_t>(report.results.size()) - moved,
        .reportURL = reportURL,
    });
}

void AppModel::updateResultsAfterRun(const ExecutionReport& report, std::function<void()> then) {
    std::vector<CandidateID> gone;
    std::vector<Candidate> again;
    for (const ItemResult& result : report.results) {
        if (removedOrTrashed(result.outcome)) {
            gone.push_back(result.id);
        } else if (const auto found = results_.candidates.find(result.id); found != results_.candidates.end()) {
            again.push_back(found->second);
        }
    }
    updateResults([&gone](ScanResults& results) { results.remove(gone); });
    if (again.empty()) {
        then();
        return;
    }
    // What was not removed is looked at again on a worker, as when the plan was built.
    WorkerFlow::run(
        this,
        [makeContext = reinspectionContext(), reinspect = services_.reinspect, again = std::move(again)] {
            const ScanContext context = makeContext();
            std::vector<Candidate> inspected;
            for (const Candidate& candidate : again) inspected.push_back(reinspect(candidate, context));
            return inspected;
        },
        [this, then = std::move(then)](WorkOutcome<std::vector<Candidate>> inspected) {
            if (inspected.hasValue()) {
                const bool reviewOn = settings_.scope.includeAdvancedReview;
                const auto& hidden = ScanScope::advancedReviewProviders();
                updateResults([&](ScanResults& results) {
                    for (const Candidate& candidate : inspected.value()) {
                        // A candidate a newer scan dropped stays dropped; the hidden-folder review's
                        // items are not rewritten while the review is off.
                        if (!results.candidates.contains(candidate.id)) continue;
                        if (!reviewOn && hidden.contains(candidate.providerID)) continue;
                        results.update(candidate);
                    }
                });
            }
            then();
        });
}

void AppModel::finishRun(std::shared_ptr<const DeletionPlan> plan, ExecutionReport report,
                         std::optional<std::string> reportURL, std::optional<LocalizedMessage> reportProblem) {
    loadReports();
    reloadPutBack();
    setFlow(
        PlanFlow{PlanFlow::Done{std::move(report), std::move(plan), std::move(reportURL), std::move(reportProblem)}});
    setCleanupApprovalPending(false);
}

void AppModel::closeFlow() {
    const bool wasDone = flow_ && std::holds_alternative<PlanFlow::Done>(flow_->value);
    setFlow(std::nullopt);
    if (!wasDone) return;
    if (planWorkflow_ == PlanWorkflow::pluginCleaner) {
        if (services_.plugins) services_.plugins->scan();
    } else {
        startScan();
    }
}

}  // namespace qm
