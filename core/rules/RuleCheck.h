#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/CleanupReference.h"
#include "core/rules/CleanupUnit.h"
#include "core/rules/RuleEnvironment.h"

namespace qm::CleanupRules {

// The working record of one assessment: created by assess, handed to every check in turn and read
// back at the end. The unit, environment and manifest are the caller's and outlive the record.
struct Check {
    const CleanupUnit& unit;
    const RuleEnvironment& env;
    // Every entry measured below the unit by its path relative to the unit; "" is the unit itself.
    const MeasurementResult::Manifest& manifest;
    std::vector<LocalizedMessage> blockers;
    std::vector<LocalizedMessage> facts;       // only the kinds' checks add facts
    std::vector<CleanupReference> references;  // what the kinds' checks relied on
    std::set<std::string> settled;             // review matches a kind's check explained

    // Appends the blocker unless one with the same English text is already there.
    void addBlocker(LocalizedMessage blocker);
};

}  // namespace qm::CleanupRules
