#include "core/model/FreedSpaceEstimate.h"

#include <algorithm>

namespace qm {

namespace {

// The links of the file when some lie outside the measured item, else null.
const SizeMeasurement::LinkedFiles::Links* linksWithSomeOutside(const SizeMeasurement::LinkedFiles& linked,
                                                                std::uint64_t inode) {
    if (!linked.outside) return nullptr;
    const auto found = linked.outside->find(inode);
    return found == linked.outside->end() ? nullptr : &found->second;
}

}  // namespace

void FreedSpaceEstimate::add(std::optional<ByteCount> allocated, std::optional<ByteCount> logical,
                             const SizeMeasurement::LinkedFiles* linked) {
    counted_ += SizeMeasurement::uniqueCount(allocated, logical, linked, seen_);
    // Linked files count in allocated totals only, as uniqueCount() counts them.
    if (!allocated || linked == nullptr) return;
    for (const auto& [inode, bytes] : linked->bytes) {
        // The bytes counted for the file are those of the first item that holds it.
        Shared& file = shared_.try_emplace({linked->device, inode}, Shared{.bytes = bytes}).first->second;
        const auto* links = linksWithSomeOutside(*linked, inode);
        if (links == nullptr) {
            file.whole = true;
            continue;
        }
        file.linksInside += links->inside;
        file.links = std::max(file.links, links->total);
    }
}

ByteCount FreedSpaceEstimate::staying() const {
    ByteCount staying{};
    for (const auto& [file, shared] : shared_) {
        if (!shared.whole && shared.linksInside < shared.links) staying += ByteCount{shared.bytes};
    }
    return staying;
}

}  // namespace qm
