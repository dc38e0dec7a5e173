#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_set>

#include "core/model/ByteCount.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// What removing measured items together frees, added up item by item: each item's allocated
// total (else its logical one), a hard-linked file shared by several items once, and a file with
// a link outside every item added not at all, since its data stays on disk (a pnpm project's
// files, linked from its store, stay unless the store goes too). The sizes themselves stay what
// du says; this is the estimate of a plan and of an item's removal.
class FreedSpaceEstimate {
public:
    // Adds one item: its totals and its linked files (null when it has none).
    void add(std::optional<ByteCount> allocated, std::optional<ByteCount> logical,
             const SizeMeasurement::LinkedFiles* linked);
    void add(const SizeMeasurement& size) { add(size.allocated, size.logical, size.linkedFiles().get()); }

    // What removing the items added so far frees.
    ByteCount freed() const { return counted_ - staying(); }
    // The bytes, counted in the items' totals, of files with links outside all of them.
    ByteCount staying() const;

private:
    struct Shared {
        std::uint64_t bytes = 0;
        std::uint64_t linksInside = 0;  // of all the items that hold it
        std::uint32_t links = 0;
        bool whole = false;  // some item holds every link of it
    };

    ByteCount counted_{};
    std::unordered_set<SizeMeasurement::File> seen_;
    // Every linked file of the items, by device and inode.
    std::map<std::pair<std::int64_t, std::uint64_t>, Shared> shared_;
};

}  // namespace qm
