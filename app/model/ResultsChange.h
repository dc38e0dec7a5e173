#pragma once

#include <optional>
#include <vector>

#include "core/model/CandidateID.h"

namespace qm {

// What one change of the scan results did to the candidates. `touched` holds the candidates a
// change only added or replaced; none when it may have done more (removed candidates, marked
// them stale, replaced the results), and a view reads the results afresh.
struct ResultsChange {
    std::optional<std::vector<CandidateID>> touched;
};

}  // namespace qm
