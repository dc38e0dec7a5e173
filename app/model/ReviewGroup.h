#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "app/model/RowOrder.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"
#include "core/model/ProviderID.h"

namespace qm {

// One source group of the review table: the source's shown candidates in their order. Identified
// by `id`, "provider:" and the source's identifier. A view of the model's results, not a copy:
// the items and the stale set point into them, so a group is used before the results change.
struct ReviewGroup {
    std::string id;
    ProviderID provider;
    LocalizedMessage title;
    std::vector<const Candidate*> items;
    // The items' keys under the order they were given in, when the group was sorted.
    std::vector<RowOrder::ItemKey> keys;
    // The results' stale ids, of every source.
    const std::unordered_set<CandidateID>* stale = nullptr;

    bool isStale(const CandidateID& candidate) const { return stale && stale->contains(candidate); }
};

}  // namespace qm
