/*
 * Builds a group's figures one item at a time. The sums over the items only grow, while the live
 * selection counts are zeroed by clearLive before addLive runs over the items again. Two sets
 * remember the files already counted, one for each byte sum.
 */
#include "app/model/GroupTally.h"

#include <variant>

namespace qm {

namespace {

ByteCount uniqueBytes(const SizeMeasurement& size, std::unordered_set<SizeMeasurement::File>& seen) {
    return SizeMeasurement::uniqueCount(size.allocated, size.logical, size.linkedFiles().get(), seen);
}

}  // namespace

void GroupTally::add(const Candidate& item, bool stale) {
    ++items_;
    if (std::holds_alternative<CandidateKind::Information>(item.kind.value)) {
        ++information_;
    } else if (!reviewSource_ || (item.isSelectable() && !stale)) {
        eligible_ += uniqueBytes(item.size, eligibleFiles_);
    }
    if (item.size.logical || item.size.allocated) ++measured_;
    // A stale item of a review source that is still selectable enters neither byte sum.
    if (reviewSource_ && !std::holds_alternative<CandidateKind::Information>(item.kind.value) && !item.isSelectable()) {
        unremovable_ += uniqueBytes(item.size, unremovableFiles_);
    }
}

void GroupTally::addLive(const Candidate& item, bool canSelect, bool selected) {
    if (!canSelect) return;
    ++selectable_;
    if (selected) {
        ++selected_;
    } else if (item.isRecommended) {
        ++recommendedToAdd_;
    }
}

void GroupTally::clearLive() {
    selectable_ = 0;
    selected_ = 0;
    recommendedToAdd_ = 0;
}

}  // namespace qm
