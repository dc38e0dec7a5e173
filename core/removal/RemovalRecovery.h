#pragma once

#include <string>
#include <vector>

#include "core/base/FieldHashing.h"
#include "core/model/Json.h"

namespace qm {

// What became of one entry found in the staging folder of a removal that stopped half-way.
struct RecoveredEntry {
    std::string path;      // where the entry was before the removal moved it
    bool removed = false;  // it matched the review and was removed; otherwise it was put back
    std::string placedAt;  // where it was put back: `path`, or a numbered name beside it; empty when removed
    bool operator==(const RecoveredEntry&) const = default;
};
QM_JSON_RECORD(RecoveredEntry, path, removed, placedAt)

// Finishes or undoes the permanent removals that stopped half-way (the process was killed), from
// their records (RemovalRecord). In each one's staging folder, an entry the removal had noted is
// removed when it still matches its review; anything else goes back to where it came from, never
// over an existing entry (under a numbered name when its own is taken), or, when its folder is
// gone, to the nearest folder above that is still there. An entry the record does not name goes
// back beside the item. The staging folder and the record then go. A record whose removal is
// still running (its lock is held) is left alone.
//
// A record is discarded only when its staging folder is gone for certain. One that cannot be
// read, or whose parent cannot be reached now or is not the folder the staging folder was made
// in (its volume is away, a folder on the way was renamed), is kept and tried again by the next
// call. Where such a removal left what it held is told (takeLeft): its staging folder, or the
// record itself when that cannot be read. So are staging folders that no record names, found
// next to the parents recovered and beside items being removed. All are left as they are.
//
// What was done is kept until the owner of the process's reports takes it (takeOutcomes,
// takeLeft). Calls may come from any thread; each record is handled by one at a time.
namespace RemovalRecovery {

// Recovers every stopped removal of the records folder (RemovalRecord::folder()). The entry point
// for start-up: call it once the records folder is set, then take what it did.
void recoverAll();
// Recovers the stopped removals whose staging folder lies in the folder `parentPath`.
void recoverIn(const std::string& parentPath);
// Tells of the staging folders in the open folder `parentFd` (at `parentPath`) that no record names,
// looking into each folder once per process. Nothing without a records folder: a removal running
// without records is not told from a stopped one.
void reportUnrecordedIn(int parentFd, const std::string& parentPath);
// What recovery did since the last call, in order.
std::vector<RecoveredEntry> takeOutcomes();
// Where removals that stopped left what recovery could not finish or undo, found since the last
// call, each told once per process: staging folders no record names or whose record cannot be
// acted on, and records that cannot be read.
std::vector<std::string> takeLeft();

}  // namespace RemovalRecovery
}  // namespace qm

template <>
struct std::hash<qm::RecoveredEntry> : qm::RecordFieldsHash<qm::RecoveredEntry> {};
