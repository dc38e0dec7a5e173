#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/model/Candidate.h"

namespace qm {

// The candidates of one plan by their identifier's text, the first candidate of an identifier
// counting. One array probed in turn from a hash of the text rather than a node per candidate:
// a plan looks up every selected identifier once, and a node each costs an allocation and a free.
// Refers to the candidates, which must outlive it.
class CandidateIndex {
public:
    explicit CandidateIndex(const std::vector<Candidate>& candidates);

    // The first candidate whose identifier is `id`, or none.
    const Candidate* find(std::string_view id) const;

private:
    struct Slot {
        std::size_t hash = 0;
        const Candidate* candidate = nullptr;  // none: the slot is free
    };
    std::vector<Slot> slots_;  // a power of two long, at most half of them taken
};

}  // namespace qm
