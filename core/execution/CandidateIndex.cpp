/*
 * Builds a hash table in one flat array when constructed and searches it in find. Both start at
 * the slot given by the hash's low bits and step forward, wrapping at the end, so their hash and
 * stepping must stay the same.
 */
#include "core/execution/CandidateIndex.h"

#include <bit>
#include <functional>

namespace qm {

// Three candidates give bit_ceil(8) = 8 slots and an empty list gives 2, so a free slot always
// remains to end a probe.
CandidateIndex::CandidateIndex(const std::vector<Candidate>& candidates)
    : slots_(std::bit_ceil(2 * candidates.size() + 2)) {
    const std::size_t mask = slots_.size() - 1;
    for (const Candidate& candidate : candidates) {
        const std::string_view id = candidate.id.rawValue;
        const std::size_t hash = std::hash<std::string_view>{}(id);
        for (std::size_t position = hash & mask;; position = (position + 1) & mask) {
            Slot& slot = slots_[position];
            if (!slot.candidate) {
                slot = {hash, &candidate};
                break;
            }
            if (slot.hash == hash && slot.candidate->id.rawValue == id) break;  // the first one stays
        }
    }
}

const Candidate* CandidateIndex::find(std::string_view id) const {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot& slot = slots_[position];
        if (!slot.candidate) return nullptr;
        if (slot.hash == hash && slot.candidate->id.rawValue == id) return slot.candidate;
    }
}

}  // namespace qm
