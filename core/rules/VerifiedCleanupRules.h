#pragma once

#include "core/rules/CleanupRuleChecking.h"

namespace qm {

// The four verified cleanup rules, as scans ask them: unit recognition, owners, the zone
// restriction and the assessment. Holds no state.
class VerifiedCleanupRules final : public CleanupRuleChecking {
public:
    std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const override;
    std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID) const override;
    std::optional<LocalizedMessage> zoneRefusal(std::string_view path, std::string_view home) const override;
    RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                          const ContentInspection& inspection, const RuleEnvironment& environment) const override;
};

}  // namespace qm
