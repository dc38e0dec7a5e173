#pragma once

#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/execution/AuditReport.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/ItemResult.h"
#include "core/model/Uuid.h"
#include "core/removal/RemovalRecovery.h"

namespace qm {

// A removal run the journal tells of that never ended: the process was killed, or the machine
// went down, while it ran. Its journal lines are all that is left of it.
struct InterruptedRun {
    Uuid planID;
    std::string planDigest;
    Timestamp startedAt{};
    std::vector<ItemResult> results{};  // the items that finished, in order

    bool operator==(const InterruptedRun&) const = default;
};

// Closing the runs a stop cut short, at the next start: the journal and the reports then tell
// of them as of every other run.
namespace InterruptedRuns {

// The runs with a "started" line but no "finished" or "interrupted" line of the same plan after
// it, in journal order, each with the result lines between its start and the next run's. Lines
// that do not read are passed over; a journal that cannot be read has none. Never fails.
std::vector<InterruptedRun> find(const std::string& journalPath);

// The line that closes the run: "event" "interrupted", "plan", "finished" (the number of items
// that finished), "recovered" (the number of entries recovery dealt with) and "at".
ExecutionJournal::Record closing(const InterruptedRun& run, std::size_t recovered, Timestamp at);

// The line of one entry recovery dealt with: "event" "recovered", "path", "result" ("removed"
// or "putBack") and "placedAt".
ExecutionJournal::Record recoveredLine(const RecoveredEntry& entry);

// The line of a place where a stopped removal left what recovery could not finish or undo
// (RemovalRecovery::takeLeft): "event" "unrecordedStaging" and "path".
ExecutionJournal::Record leftLine(const std::string& path);

// The run's report as the journal tells it: the plan's id and digest (its items are not in the
// journal), the results that finished, what recovery did, cancelled, and a note that it was
// interrupted. Made at `now`.
AuditReport report(const InterruptedRun& run, std::vector<RecoveredEntry> recovered, Timestamp now,
                   std::string appVersion);

}  // namespace InterruptedRuns
}  // namespace qm
