#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"
#include "core/model/ProviderID.h"

namespace qm {

// One source group of the review table: the source's shown candidates in their order. Identified
// by `id`, "provider:" and the source's identifier.
struct ReviewGroup {
    std::string id;
    ProviderID provider;
    LocalizedMessage title;
    std::vector<Candidate> items;
    // The results' stale ids, of every source.
    std::unordered_set<CandidateID> stale;

    bool operator==(const ReviewGroup&) const = default;
};

}  // namespace qm
