#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/Json.h"

namespace qm {

// What one permanent removal did, entry by entry.
struct RemovalStats {
    // Entries other than folders that were unlinked: regular files, links, other items.
    std::int64_t filesRemoved = 0;
    std::int64_t directoriesRemoved = 0;
    // The allocated bytes of removed regular files that had no further hard link.
    std::uint64_t bytesRemoved = 0;
    // Entries left in place: changed, new, on another volume, not safely openable, or not empty
    // when their turn came. After a removal of a folder that kept any, at least the new or changed
    // entries left inside it (a new folder counts once), counted once it is done.
    std::int64_t keptUnreviewed = 0;
    // Of those, the entries the review never saw (counted in keptUnreviewed as well).
    std::int64_t keptNew = 0;
    // Reviewed entries that no longer existed; a vanished folder counts its listed descendants.
    std::int64_t alreadyGone = 0;
    // Where changed entries were kept when their own name had been taken meanwhile (a numbered
    // name beside it) or they could not be moved back at all (in the staging folder beside the
    // item). Each is counted in keptUnreviewed as well.
    std::vector<std::string> keptAside = {};

    std::int64_t entriesRemoved() const { return filesRemoved + directoriesRemoved; }

    bool operator==(const RemovalStats&) const = default;
};
QM_JSON_RECORD(RemovalStats, filesRemoved, directoriesRemoved, bytesRemoved, keptUnreviewed, keptNew, alreadyGone,
               keptAside)

}  // namespace qm
