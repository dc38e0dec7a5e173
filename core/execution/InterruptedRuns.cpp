#include "core/execution/InterruptedRuns.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "core/catalog/L.h"
#include "core/execution/JournalLines.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::InterruptedRuns {

namespace {

std::string textAt(const json::Value& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The results of one run from their lines, in journal order; lines that are no result are
// passed over.
std::vector<ItemResult> resultsOf(const std::vector<std::string>& lastFirst) {
    std::vector<ItemResult> results;
    for (auto line = lastFirst.rbegin(); line != lastFirst.rend(); ++line) {
        try {
            auto decoder = json::Decoder::iso8601();
            results.push_back(decoder.read<ItemResult>(*line));
        } catch (const std::exception&) {
            // Not a result line: passed over.
        }
    }
    return results;
}

}  // namespace

std::vector<InterruptedRun> find(const std::string& journalPath, const std::set<Uuid>& unreported) {
    // Read from the end, a block at a time: a long history costs time, never memory. Each line
    // is read on its own: one cut inside a character (a full disk in the middle of a write) is
    // passed over like any line that does not read, and hides no run before it.
    std::vector<InterruptedRun> lastFirst;
    std::set<Uuid> closed;               // runs whose end, and report, come later than the line read
    std::set<Uuid> reportedLater;        // runs whose missing report was written later
    std::set<Uuid> notWrittenLater;      // runs whose report could not be written, told later
    std::set<Uuid> endedUnreported;      // runs whose end comes later, without their report
    std::vector<std::string> following;  // the lines without an event since the next run's start
    JournalLines::forEachFromEnd(journalPath, [&](std::string_view line) {
        // Only an object's own key reads so: inside a text the quotes are escaped.
        if (line.find("\"event\"") == std::string_view::npos) {
            following.emplace_back(line);
            return;
        }
        const auto object = json::Value::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object()) return;
        const std::string event = textAt(object, "event");
        const auto plan = Uuid::parse(textAt(object, "plan"));
        if (event.empty()) {
            following.emplace_back(line);
        } else if (event == "started") {
            // Results come only between a run's start and the next start or end.
            if (plan && !closed.contains(*plan)) {
                lastFirst.push_back(InterruptedRun{*plan, textAt(object, "digest"),
                                                   json::detail::isoTime(textAt(object, "at")).value_or(Timestamp{}),
                                                   resultsOf(following), endedUnreported.contains(*plan)});
            }
            following.clear();
        } else if (event == "finished" || event == "interrupted") {
            following.clear();
            if (!plan) return;
            const bool missing = event == "finished" && !reportedLater.contains(*plan) &&
                                 (unreported.contains(*plan) || notWrittenLater.contains(*plan));
            (missing ? endedUnreported : closed).insert(*plan);
        } else if (event == "reported" && plan) {
            reportedLater.insert(*plan);
        } else if (event == "reportNotWritten" && plan) {
            notWrittenLater.insert(*plan);
        }
    });
    return {lastFirst.rbegin(), lastFirst.rend()};
}

ExecutionJournal::Record reportNotWritten(const Uuid& planID) {
    return {{"event", "reportNotWritten"}, {"plan", planID.text()}};
}

ExecutionJournal::Record reported(const Uuid& planID) { return {{"event", "reported"}, {"plan", planID.text()}}; }

ExecutionJournal::Record closing(const InterruptedRun& run, std::size_t recovered, Timestamp at) {
    return {{"event", "interrupted"},
            {"plan", run.planID.text()},
            {"finished", std::to_string(run.results.size())},
            {"recovered", std::to_string(recovered)},
            {"at", json::detail::isoText(at)}};
}

ExecutionJournal::Record recoveredLine(const RecoveredEntry& entry) {
    return {{"event", "recovered"},
            {"path", entry.path},
            {"result", entry.removed ? "removed" : "putBack"},
            {"placedAt", entry.placedAt}};
}

ExecutionJournal::Record leftLine(const std::string& path) { return {{"event", "unrecordedStaging"}, {"path", path}}; }

namespace {

bool isInside(const std::string& path, const std::string& item) {
    return path == item || (path.starts_with(item) && path.size() > item.size() && path[item.size()] == '/');
}

// The item that was in progress when the run stopped: failed as interrupted, with what recovery
// did to the entries that were being removed inside it.
ItemOutcome interruptedOutcome(const PlanItem& item, const std::vector<RecoveredEntry>& recovered) {
    std::int64_t removed = 0;
    std::int64_t restored = 0;
    for (const RecoveredEntry& entry : recovered) {
        if (isInside(entry.path, item.location)) ++(entry.removed ? removed : restored);
    }
    return ItemOutcome::failed(L::exec::reasonInterrupted(removed, restored));
}

// One result per plan item, in plan order, from the results the journal has.
std::vector<ItemResult> planResults(const InterruptedRun& run, const DeletionPlan& plan,
                                    const std::vector<RecoveredEntry>& recovered) {
    std::map<std::string, const ItemResult*> finished;
    for (const ItemResult& result : run.results) finished.try_emplace(result.id.rawValue, &result);
    std::vector<ItemResult> results;
    bool inProgressSeen = false;
    Timestamp last = run.startedAt;
    for (const PlanItem& item : plan.items) {
        if (const auto found = finished.find(item.id.rawValue); found != finished.end()) {
            results.push_back(*found->second);
            last = found->second->finishedAt;
            continue;
        }
        ItemOutcome outcome{ItemOutcome::Cancelled{}};
        if (!run.ended) {
            outcome = inProgressSeen ? ItemOutcome::skipped(L::exec::reasonNotReached())
                                     : interruptedOutcome(item, recovered);
            inProgressSeen = true;
        }
        results.push_back(ItemResult{item.id, item.name, item.location, item.method, std::move(outcome), last, last});
    }
    return results;
}

std::string noteOf(const InterruptedRun& run, bool withPlan) {
    if (run.ended) {
        return "Written at the next start: this report could not be written when the run ended. The results are "
               "those of the journal; the free space measured during the run was not kept.";
    }
    if (withPlan) {
        return "Interrupted: Tide Well was stopped before this run ended. This report was written from the journal "
               "at the next start: the item in progress is marked interrupted, with what recovery did to it, and the "
               "items after it were not reached.";
    }
    return "Interrupted: Tide Well was stopped before this run ended. This report was written from the journal at the "
           "next start; the plan was not kept, so the items that had not finished are not listed, one that was being "
           "removed may be partly removed, and the protection counted is that of the next start.";
}

}  // namespace

AuditReport report(const InterruptedRun& run, const std::optional<AuditReport>& draft, const AuditReport& fallback,
                   std::vector<RecoveredEntry> recovered, Timestamp now) {
    AuditReport made = draft ? *draft : fallback;
    made.createdAt = now;
    if (!draft) {
        made.id = Uuid::random();
        made.plan = DeletionPlan{.id = run.planID,
                                 .createdAt = run.startedAt,
                                 .protectionProfileName = std::string(MusicProductionProfile::name),
                                 .digest = run.planDigest};
    }
    ExecutionReport execution{.planID = run.planID,
                              .planDigest = run.planDigest,
                              .startedAt = run.startedAt,
                              .finishedAt = now,
                              .results = draft ? planResults(run, made.plan, recovered) : run.results};
    std::vector<PlanItem> trashed;
    for (const ItemResult& result : execution.results) {
        if (const auto* removed = std::get_if<ItemOutcome::Removed>(&result.outcome.value)) {
            execution.estimatedRemovedBytes += removed->bytes.value_or(ByteCount{});
        } else if (const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&result.outcome.value)) {
            execution.estimatedRemovedBytes += partial->bytes.value_or(ByteCount{});
        } else if (std::holds_alternative<ItemOutcome::MovedToTrash>(result.outcome.value)) {
            const auto item = std::find_if(made.plan.items.begin(), made.plan.items.end(),
                                           [&result](const PlanItem& planned) { return planned.id == result.id; });
            if (item != made.plan.items.end()) trashed.push_back(*item);
        } else if (std::holds_alternative<ItemOutcome::Cancelled>(result.outcome.value)) {
            execution.wasCancelled = true;
        }
    }
    execution.estimatedTrashedBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(trashed)};
    if (!recovered.empty()) execution.recovered = std::move(recovered);
    made.execution = std::move(execution);
    made.notes.push_back(noteOf(run, draft.has_value()));
    return made;
}

}  // namespace qm::InterruptedRuns
