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
// their records (RemovalRecord). In each one's staging folder, the entry the removal had noted is
// removed when it still matches its review; anything else goes back to where it came from, never
// over an existing entry (under a numbered name when its own is taken), or, when its folder is
// gone, to the nearest folder above that is still there. An entry the record does not name goes
// back beside the item. The staging folder and the record then go. A record whose removal is
// still running (its lock is held) is left alone.
//
// What was done is kept until the owner of the process's reports takes it (takeOutcomes).
namespace RemovalRecovery {

// Recovers every stopped removal of the records folder (RemovalRecord::folder()).
void recoverAll();
// Recovers the stopped removals whose staging folder lies in the folder `parentPath`.
void recoverIn(const std::string& parentPath);
// What recovery did since the last call, in order.
std::vector<RecoveredEntry> takeOutcomes();

}  // namespace RemovalRecovery
}  // namespace qm

template <>
struct std::hash<qm::RecoveredEntry> {
    std::size_t operator()(const qm::RecoveredEntry& entry) const { return qm::hashFields(entry); }
};
