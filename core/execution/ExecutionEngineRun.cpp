/*
 * Carries out a deletion plan and reports it as events, journal lines and a final report. run
 * starts a thread that calls execute, which passes items through prepareItem: cleared paths and
 * settled outcomes gather in a batch, while an item that answers OwnTurn has the batch carried out
 * first and then goes through executeItem by itself. Results enter the report in plan order, which
 * is why the batch is emptied before an item is handled outside it. cancel sets a mark that
 * execute looks at between items. The per-run state lives in members of the engine, so one engine
 * serves one run at a time.
 */
#include <chrono>
#include <variant>

#include "core/catalog/L.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/InterruptedRuns.h"
#include "core/removal/RemovalRecovery.h"

namespace qm {

namespace {

// The brake's reason for the item's source under the policy, when a brake is set.
std::optional<LocalizedMessage> brakeReason(const RemovalPolicy& policy, const ProviderID& source) {
    if (!policy.cleanupBrake) return std::nullopt;
    return policy.cleanupBrake->reason(source);
}

// Copies what identifies the item into the result, so the result can be read without the plan.
ItemResult resultOf(const PlanItem& item, ItemOutcome outcome, Timestamp startedAt, Timestamp finishedAt) {
    return ItemResult{item.id, item.name, item.location, item.method, std::move(outcome), startedAt, finishedAt};
}

}  // namespace

ExecutionEngine::ExecutionEngine(Services services) : services_(std::move(services)) {}

// Destroying the engine joins runner_, so it waits for a run still under way; calling cancel first
// shortens that wait.
ExecutionEngine::~ExecutionEngine() = default;

LocalizedMessage ExecutionEngine::wrapped(const LocalizedMessage& reason) {
    return L::exec::reasonNothingRemovedSuffix(reason);
}

std::shared_ptr<ExecutionEventStream> ExecutionEngine::run(DeletionPlan plan, ExecutionOptions options) {
    // Both cancel marks are lowered before the thread starts, so a cancel asked after run returns
    // is not lost, while one asked before run has no effect on it.
    cancelRequested_ = false;
    {
        const std::lock_guard guard(cancelFlag_->lock);
        cancelFlag_->raised = false;
    }
    auto stream = std::make_shared<ExecutionEventStream>();
    // The thread owns the plan and the options, because execute takes them by reference and its
    // batch points into the plan's items. Sharing the stream keeps it alive even if the consumer
    // lets go of it early.
    runner_ = std::jthread([this, stream, plan = std::move(plan), options = std::move(options)] {
        auto report = execute(
            plan, options, [&](ExecutionEvent event) { stream->push(std::move(event)); }, EventTiming::afterEachBatch);
        // journalFailed_ is read once execute has returned, so it also covers the journal's own
        // finished line.
        stream->push(ExecutionEvent{ExecutionEvent::Finished{std::move(report), journalFailed_}});
        stream->close();
    });
    return stream;
}

void ExecutionEngine::cancel() {
    cancelRequested_ = true;
    cancelFlag_->raise();
}

// Simulator devices are named by their location, as their kind holds a udid and no path. Other
// kinds add nothing: a plan of two paths, one device and one information item gives three targets.
std::vector<std::string> ExecutionEngine::targetsOf(const DeletionPlan& plan) {
    std::vector<std::string> targets;
    for (const auto& item : plan.items) {
        if (const auto* path = std::get_if<CandidateKind::Path>(&item.kind.value)) {
            targets.push_back(path->path);
        } else if (std::holds_alternative<CandidateKind::SimulatorDevice>(item.kind.value)) {
            targets.push_back(item.location);
        }
    }
    return targets;
}

void ExecutionEngine::record(const ExecutionJournal::Record& record) {
    // Having no journal is not a failure. Once set, the mark stays until the next execute.
    if (services_.journal && !services_.journal->appendRecord(record)) journalFailed_ = true;
}

ExecutionReport ExecutionEngine::execute(const DeletionPlan& plan, const ExecutionOptions& options,
                                         const std::function<void(ExecutionEvent)>& emit, EventTiming timing) {
    // Cleared before the first record below, or a failure to write the started line would be wiped
    // out.
    journalFailed_ = false;
    ExecutionReport report;
    report.planID = plan.id;
    report.planDigest = plan.digest;
    report.startedAt = services_.clock();
    planTargets_ = targetsOf(plan);
    unlinked_ = RemovedLinks{};
    emit(ExecutionEvent{ExecutionEvent::Started{plan.id, static_cast<std::int64_t>(plan.items.size())}});
    record({{"event", "started"},
            {"plan", plan.id.text()},
            {"digest", plan.digest},
            {"at", json::detail::isoText(report.startedAt)}});

    // Runs before the first free space sample, so space given back by finishing earlier removals
    // is not measured as this run's gain.
    RemovalRecovery::recoverAll();

    // A sample that throws costs only the measurement: the run goes on and the report has no
    // measured change.
    const auto sample = [&]() -> std::optional<FreeSpaceSample> {
        try {
            return services_.freeSpace->sample(options.volumePathForMeasurement);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    report.freeSpaceBefore = sample();

    std::vector<PlanItem> trashed;
    const auto journal = [&](const ItemResult& result) {
        if (services_.journal && !services_.journal->appendResult(result)) journalFailed_ = true;
    };
    // Told once its journal line is written.
    const auto tell = [&](const PlanItem& item, ItemResult result) {
        emit(ExecutionEvent{ExecutionEvent::ItemFinished{result}});
        const auto& value = result.outcome.value;
        if (const auto* removed = std::get_if<ItemOutcome::Removed>(&value)) {
            // A removal without measured bytes counts at the item's estimate, a partial one as
            // nothing. With an estimate of 500 and no measured bytes, Removed adds 500 and
            // PartiallyRemoved adds 0.
            report.estimatedRemovedBytes += removed->bytes.value_or(item.estimatedBytes.value_or(ByteCount{}));
        } else if (const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&value)) {
            report.estimatedRemovedBytes += partial->bytes.value_or(ByteCount{});
        } else if (std::holds_alternative<ItemOutcome::MovedToTrash>(value)) {
            trashed.push_back(item);
        } else if (std::holds_alternative<ItemOutcome::Cancelled>(value)) {
            report.wasCancelled = true;
        }
        // Moved last, since value above refers into result.
        report.results.push_back(std::move(result));
    };
    // An item that was not begun gets a result in the report, but no event and no journal line.
    const auto cancelled = [&](const PlanItem& item) {
        const auto seen = services_.clock();
        report.results.push_back(resultOf(item, ItemOutcome{ItemOutcome::Cancelled{}}, seen, services_.clock()));
        report.wasCancelled = true;
    };
    // told is true when the item's start was already emitted as the first of a batch, so the
    // consumer doesn't get it twice.
    const auto alone = [&](const PlanItem& item, bool told) {
        if (!told) emit(ExecutionEvent{ExecutionEvent::ItemStarted{item}});
        const auto startedAt = services_.clock();
        auto result = resultOf(item, executeItem(item, options), startedAt, services_.clock());
        journal(result);
        tell(item, std::move(result));
    };
    std::vector<Batched> batch;
    auto batchBegan = std::chrono::steady_clock::now();
    const auto carryOutBatch = [&] {
        // Items checked afresh in the batch, and those alone after it, read the zones anew.
        batchZones_.reset();
        // The batch is empty here when the item that opened it needs its own turn. The zones read
        // for that item still have to go, hence the reset before this return.
        if (batch.empty()) return;
        // Each item's journal line is written as it ends, so that a run killed within a batch
        // still names what moved; the events wait for the batch, as its look must follow them.
        carryOut(batch, options, [&](const Batched& done) {
            // The outcome is copied, not moved, because the loop below needs it again for the
            // event and the report.
            journal(resultOf(*done.item, std::get<ItemOutcome>(done.state), done.startedAt, done.finishedAt));
        });
        for (auto& done : batch) {
            if (!done.begun) {
                cancelled(*done.item);
                continue;
            }
            if (!done.told) emit(ExecutionEvent{ExecutionEvent::ItemStarted{*done.item}});
            tell(*done.item,
                 resultOf(*done.item, std::get<ItemOutcome>(std::move(done.state)), done.startedAt, done.finishedAt));
        }
        batch.clear();
    };
    for (const auto& item : plan.items) {
        if (cancelRequested_) {
            // Earlier items must enter the report before this one. For the cancelled items that
            // follow, the batch is already empty.
            carryOutBatch();
            cancelled(item);
            continue;
        }
        // With this timing no batch is ever filled: each item is started, carried out, journalled
        // and told before the next.
        if (timing == EventTiming::asItGoes) {
            alone(item, false);
            continue;
        }
        // A batch's first item is told as it begins, so the run shows what it works on while that
        // item is checked, and it is carried out even if a stop is asked meanwhile; the others are
        // told with the batch. Every event still comes before the look that follows it.
        const bool told = batch.empty();
        if (told) {
            batchBegan = std::chrono::steady_clock::now();
            emit(ExecutionEvent{ExecutionEvent::ItemStarted{item}});
            // The plug-in folders' and rule folders' places are read once for the batch's
            // placements, like its look.
            batchZones_ = BatchZones{services_.pluginRules->zones(pluginLocationsOf(options)),
                                     services_.cleanupRules->zoneRestrictions(services_.user.homeDirectory)};
        }
        // Taken before the checks, so a batched item's time includes them.
        const auto startedAt = services_.clock();
        auto prepared = prepareItem(item, options);
        if (std::holds_alternative<OwnTurn>(prepared)) {
            carryOutBatch();
            // A cancel may arrive while the batch is carried out. An item whose start was told
            // still runs, so that its start is followed by a finish; an untold one is cancelled.
            if (cancelRequested_ && !told) {
                cancelled(item);
            } else {
                alone(item, told);
            }
            continue;
        }
        std::variant<ItemOutcome, ClearedPath> state;
        // A settled outcome, such as a refusal by the brake, joins the batch as well, which keeps
        // its result in its place between the cleared paths.
        if (auto* cleared = std::get_if<ClearedPath>(&prepared)) {
            state = std::move(*cleared);
        } else {
            state = std::get<ItemOutcome>(std::move(prepared));
        }
        batch.push_back(Batched{
            &item, startedAt, std::move(state), unlinked_.counted(), std::chrono::steady_clock::now(), {}, true, told});
        // The time is looked at only after an item is added, so one slow check can exceed it. It
        // runs from the batch's first item on a steady clock, which changes to the system time
        // don't affect.
        if (batch.size() >= largestBatch || std::chrono::steady_clock::now() - batchBegan >= batchReadyTime) {
            carryOutBatch();
        }
    }
    // Without this the items gathered since the last full batch would be neither carried out nor
    // reported.
    carryOutBatch();

    report.freeSpaceAfter = sample();
    report.finishedAt = services_.clock();
    // Estimated over all trashed items together, since adding item by item would count a
    // hard-linked file they share more than once.
    report.estimatedTrashedBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(trashed)};
    // Collected after the items, because a recovery can also happen just before a removal in the
    // same folder.
    if (auto recovered = RemovalRecovery::takeOutcomes(); !recovered.empty()) {
        for (const RecoveredEntry& entry : recovered) record(InterruptedRuns::recoveredLine(entry));
        report.recovered = std::move(recovered);
    }
    if (auto left = RemovalRecovery::takeLeft(); !left.empty()) {
        for (const std::string& place : left) record(InterruptedRuns::leftLine(place));
        report.unrecordedStaging = std::move(left);
    }
    // Cancelled items are in none of these counts: five items with three removed and two cancelled
    // give 3, 0 and 0. A run killed before this point leaves a started line without a finished
    // one.
    record({{"event", "finished"},
            {"plan", plan.id.text()},
            {"succeeded", std::to_string(report.succeeded())},
            {"failed", std::to_string(report.failed())},
            {"skipped", std::to_string(report.skipped())}});
    return report;
}

std::optional<LocalizedMessage> ExecutionEngine::liveBrakeReason(const PlanItem& item,
                                                                 const ExecutionOptions& options) {
    if (!options.livePolicy) return std::nullopt;
    return brakeReason(options.livePolicy(), item.providerID);
}

// Either policy can refuse, and the confirmed one's reason is given first. A brake set during the
// run therefore stops later items, while lifting a confirmed brake in the live policy doesn't let
// them through.
std::optional<LocalizedMessage> ExecutionEngine::brakeRefusal(const PlanItem& item, const ExecutionOptions& options) {
    std::optional<RemovalPolicy> live;
    if (options.livePolicy) live = options.livePolicy();
    auto reason = brakeReason(options.policy, item.providerID);
    if (!reason && live) reason = brakeReason(*live, item.providerID);
    return reason;
}

ExecutionEngine::Preparation ExecutionEngine::prepareItem(const PlanItem& item, const ExecutionOptions& options) {
    if (auto reason = brakeRefusal(item, options)) return ItemOutcome::skipped(wrapped(*reason));
    if (const auto* path = std::get_if<CandidateKind::Path>(&item.kind.value)) {
        return preparePathItem(item, path->path, options, true);
    }
    if (std::holds_alternative<CandidateKind::Information>(item.kind.value)) {
        return ItemOutcome::skipped(L::exec::reasonInformationOnly());
    }
    // Simulator and Docker items are not prepared ahead; executeItem does their whole work after
    // the batch.
    return OwnTurn{};
}

ItemOutcome ExecutionEngine::executeItem(const PlanItem& item, const ExecutionOptions& options) {
    // Asked again even if prepareItem has just passed the item, as carrying out the batch in
    // between takes time and the live policy may have changed.
    if (auto reason = brakeRefusal(item, options)) return ItemOutcome::skipped(wrapped(*reason));

    const auto& kind = item.kind.value;
    if (const auto* path = std::get_if<CandidateKind::Path>(&kind)) return removePathItem(item, path->path, options);
    if (const auto* device = std::get_if<CandidateKind::SimulatorDevice>(&kind)) {
        return deleteSimulatorDevice(item, device->udid, options);
    }
    if (const auto* runtime = std::get_if<CandidateKind::SimulatorRuntime>(&kind)) {
        return deleteSimulatorRuntime(item, runtime->id, options);
    }
    if (std::holds_alternative<CandidateKind::Information>(kind)) {
        return ItemOutcome::skipped(L::exec::reasonInformationOnly());
    }
    // Every kind not matched above ends here, so a kind added to CandidateKind needs its own
    // branch before this line.
    return removeDockerObject(item, options);
}

}  // namespace qm
