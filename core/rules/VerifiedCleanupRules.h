#pragma once

#include <optional>
#include <string>

#include "core/rules/CleanupRuleChecking.h"
#include "core/rules/ZoneRestriction.h"

namespace qm {

// The four verified cleanup rules, as scans ask them: unit recognition, owners, the zone
// restriction and the assessment. Holds no state, except the rules one scan asks (forScan).
class VerifiedCleanupRules final : public CleanupRuleChecking {
public:
    VerifiedCleanupRules() = default;
    std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const override;
    std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID) const override;
    std::optional<LocalizedMessage> zoneRefusal(std::string_view path, std::string_view home) const override;
    RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                          const ContentInspection& inspection, const RuleEnvironment& environment) const override;
    // When no rule folder of the home exists at the scan's start, the zone restriction of every
    // path under that home comes from the path alone, without four failed look-ups for each; a
    // rule folder made during the scan is first seen by the checks before removal. Otherwise none.
    std::shared_ptr<const CleanupRuleChecking> forScan(std::string_view home) const override;

private:
    struct ScanZones {
        std::string home;
        CleanupRules::RuleZones zones;
    };
    explicit VerifiedCleanupRules(ScanZones zones);

    std::optional<ScanZones> scanZones_;
};

}  // namespace qm
