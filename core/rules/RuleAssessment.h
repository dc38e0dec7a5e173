#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/CleanupRuleEvidence.h"
#include "core/rules/CleanupUnit.h"

namespace qm {

// The result of assessing one unit. It carries evidence only when no blocker remains.
struct RuleAssessment {
    CleanupUnit unit;
    std::vector<LocalizedMessage> blockerMessages;  // why the unit may not be removed; unique by English text
    std::vector<LocalizedMessage> factMessages;     // what the checks established
    std::set<std::string> settledReviewPaths;       // review matches the rule's own checks cleared
    std::optional<CleanupRuleEvidence> evidence;

    // No blocker and evidence recorded.
    bool permitsRemoval() const { return blockerMessages.empty() && evidence.has_value(); }
    std::vector<std::string> blockerTexts() const { return LocalizedMessage::englishList(blockerMessages); }
    std::vector<std::string> factTexts() const { return LocalizedMessage::englishList(factMessages); }

    bool operator==(const RuleAssessment&) const = default;
};

}  // namespace qm
