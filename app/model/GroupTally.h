#pragma once

#include <cstdint>
#include <unordered_set>

#include "core/model/ByteCount.h"
#include "core/model/Candidate.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// A review group's figures as sums over its items, so that the items a scan's batch adds only
// add to them. Every item of a group is of the group's one source.
class GroupTally {
public:
    explicit GroupTally(bool reviewSource) : reviewSource_(reviewSource) {}

    // What the candidate and its stale mark decide.
    void add(const Candidate& item, bool stale);
    // What the selection and what may be selected now decide, counted again when they change.
    void addLive(const Candidate& item, bool canSelect, bool selected);
    void clearLive();

    bool reviewSource() const { return reviewSource_; }
    std::int64_t items() const { return items_; }
    bool informationOnly() const { return information_ == items_; }
    bool measured() const { return measured_ > 0; }
    // What the items would give back, a file hard-linked into several of them counted once:
    // information rows never count, and of a hidden-folder review source only fresh items that
    // may be selected.
    ByteCount eligible() const { return eligible_; }
    // Of a hidden-folder review source, the same sum over the items that cannot be selected.
    ByteCount unremovable() const { return unremovable_; }
    std::int64_t selectable() const { return selectable_; }
    std::int64_t selected() const { return selected_; }
    std::int64_t recommendedToAdd() const { return recommendedToAdd_; }

private:
    bool reviewSource_;
    std::int64_t items_ = 0;
    std::int64_t information_ = 0;
    std::int64_t measured_ = 0;
    ByteCount eligible_ = ByteCount::zero;
    ByteCount unremovable_ = ByteCount::zero;
    std::unordered_set<SizeMeasurement::File> eligibleFiles_;
    std::unordered_set<SizeMeasurement::File> unremovableFiles_;
    std::int64_t selectable_ = 0;
    std::int64_t selected_ = 0;
    std::int64_t recommendedToAdd_ = 0;
};

}  // namespace qm
