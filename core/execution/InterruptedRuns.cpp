#include "core/execution/InterruptedRuns.h"

#include <algorithm>
#include <string_view>

#include "core/fs/SmallFile.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::InterruptedRuns {

namespace {

// As the put-back dates read the journal: a larger file is not read into memory.
constexpr std::uint64_t interruptedJournalLimit = 256ull << 20;

std::string textAt(const json::Value& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::vector<InterruptedRun> find(const std::string& journalPath) {
    std::vector<InterruptedRun> runs;
    const auto bytes = readSmallFile(journalPath, interruptedJournalLimit);
    if (!bytes) return runs;
    // Each line is read on its own: one cut inside a character (a full disk in the middle of a
    // write) is passed over like any line that does not read, and hides no run after it.
    const std::string text(bytes->begin(), bytes->end());
    std::vector<InterruptedRun> open;
    // The run whose result lines follow; results come only between its start and the next.
    InterruptedRun* current = nullptr;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        const auto object = json::Value::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object()) continue;
        const std::string event = textAt(object, "event");
        if (event == "started") {
            const auto plan = Uuid::parse(textAt(object, "plan"));
            if (!plan) {
                current = nullptr;
                continue;
            }
            open.push_back(InterruptedRun{*plan,
                                          textAt(object, "digest"),
                                          json::detail::isoTime(textAt(object, "at")).value_or(Timestamp{}),
                                          {}});
            current = &open.back();
        } else if (event == "finished" || event == "interrupted") {
            const auto plan = Uuid::parse(textAt(object, "plan"));
            std::erase_if(open, [&plan](const InterruptedRun& run) { return plan && run.planID == *plan; });
            current = nullptr;
        } else if (event.empty() && current) {
            try {
                auto decoder = json::Decoder::iso8601();
                current->results.push_back(decoder.read<ItemResult>(line));
            } catch (const std::exception&) {
                // Not a result line: passed over.
            }
        }
    }
    return open;
}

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

AuditReport report(const InterruptedRun& run, std::vector<RecoveredEntry> recovered, Timestamp now,
                   std::string appVersion) {
    ExecutionReport execution{.planID = run.planID,
                              .planDigest = run.planDigest,
                              .startedAt = run.startedAt,
                              .finishedAt = now,
                              .results = run.results,
                              .wasCancelled = true};
    for (const ItemResult& result : run.results) {
        if (const auto* removed = std::get_if<ItemOutcome::Removed>(&result.outcome.value)) {
            execution.estimatedRemovedBytes += removed->bytes.value_or(ByteCount{});
        } else if (const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&result.outcome.value)) {
            execution.estimatedRemovedBytes += partial->bytes.value_or(ByteCount{});
        }
    }
    if (!recovered.empty()) execution.recovered = std::move(recovered);
    return AuditReport{
        .id = Uuid::random(),
        .createdAt = now,
        .appVersion = std::move(appVersion),
        .plan = DeletionPlan{.id = run.planID,
                             .createdAt = run.startedAt,
                             .protectionProfileName = std::string(MusicProductionProfile::name),
                             .digest = run.planDigest},
        .execution = std::move(execution),
        .protectionProfileName = std::string(MusicProductionProfile::name),
        .notes = {"Interrupted: Tide Well was stopped before this run ended. This report was written from the "
                  "journal at the next start; the items that had not finished are not listed, and one that was "
                  "being removed may be partly removed."},
    };
}

}  // namespace qm::InterruptedRuns
