#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "core/model/Candidate.h"

namespace qm::testing {

// A review row as the tests need it; a path candidate of the source, removable to the Trash
// unless told otherwise.
struct ReviewRow {
    std::string name;
    ProviderID source = "browserCaches";
    ItemClass itemClass = ItemClass::recreatable;
    std::uint64_t bytes = 0;
    bool recommended = false;
    bool protectedByDecision = false;
    std::optional<Priority> priority = std::nullopt;
    bool information = false;
    std::optional<LocalizedMessage> owner = std::nullopt;
    std::optional<LocalizedMessage> title = std::nullopt;  // the name as a catalog message
};

Candidate reviewCandidate(const ReviewRow& row);

// Puts the candidates into the model's results (as a scan that found them would).
std::vector<Candidate> addToResults(AppModel& model, const std::vector<ReviewRow>& rows);

// The English names of candidates, in order.
std::vector<std::string> namesOf(const std::vector<Candidate>& candidates);
std::vector<std::string> namesOf(const std::vector<const Candidate*>& candidates);

}  // namespace qm::testing
