#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/execution/AuditReport.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/ItemResult.h"
#include "core/model/Uuid.h"
#include "core/removal/RemovalRecovery.h"

namespace qm {

// A removal run the journal tells of that never ended (the process was killed, or the machine
// went down, while it ran), or that ended without its report. Its journal lines, and the draft
// of its report when one was kept, are all that is left of it.
struct InterruptedRun {
    Uuid planID;
    std::string planDigest;
    Timestamp startedAt{};
    std::vector<ItemResult> results{};  // the items that finished, in order
    bool ended = false;                 // it has its "finished" line: only its report is missing

    bool operator==(const InterruptedRun&) const = default;
};

// Closing the runs a stop cut short, at the next start: the journal and the reports then tell
// of them as of every other run.
namespace InterruptedRuns {

// The runs with a "started" line but no "finished" or "interrupted" line of the same plan after
// it, in journal order, each with the result lines between its start and the next run's; and,
// ended, those with a "finished" line whose report is missing: of a plan in `unreported` (the
// plans of the drafts left), or told by a "reportNotWritten" line, unless a "reported" or an
// "interrupted" line of the plan follows. Lines that do not read are passed over; a journal that
// cannot be read has none. Read from its end in bounded memory, whatever its length. Never fails.
std::vector<InterruptedRun> find(const std::string& journalPath, const std::set<Uuid>& unreported = {});

// The line that says the run's report could not be written when it ended: "event"
// "reportNotWritten" and "plan". The next start writes it from the journal then.
ExecutionJournal::Record reportNotWritten(const Uuid& planID);
// The line that closes a run ended without its report once the report is written: "event"
// "reported" and "plan".
ExecutionJournal::Record reported(const Uuid& planID);

// The line that closes the run: "event" "interrupted", "plan", "finished" (the number of items
// that finished), "recovered" (the number of entries recovery dealt with) and "at".
ExecutionJournal::Record closing(const InterruptedRun& run, std::size_t recovered, Timestamp at);

// The line of one entry recovery dealt with: "event" "recovered", "path", "result" ("removed"
// or "putBack") and "placedAt".
ExecutionJournal::Record recoveredLine(const RecoveredEntry& entry);

// The line of a place where a stopped removal left what recovery could not finish or undo
// (RemovalRecovery::takeLeft): "event" "unrecordedStaging" and "path".
ExecutionJournal::Record leftLine(const std::string& path);

// The run's report as the journal and the draft of its report tell it, made at `now`. With the
// draft: its plan, protection and Always keep list, and one result per item in plan order: the
// result the journal has, else, for a run cut short, the item in progress failed as
// interrupted, with what recovery did inside it, and every later one skipped as not reached;
// for a run that ended, cancelled (only a cancel leaves an item without a line). Without it
// (none was kept): a new id, `fallback`'s protection and Always keep list, the plan's id and digest only
// and the results that finished. A run cut short is never cancelled. What recovery did goes
// into the report as it is, and a note says how the report was made.
AuditReport report(const InterruptedRun& run, const std::optional<AuditReport>& draft, const AuditReport& fallback,
                   std::vector<RecoveredEntry> recovered, Timestamp now);

}  // namespace InterruptedRuns
}  // namespace qm
