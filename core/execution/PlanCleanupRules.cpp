#include "core/execution/PlanCleanupRules.h"

#include "core/rules/RuleEvidence.h"
#include "core/rules/UnitRecognition.h"
#include "core/rules/ZoneRestriction.h"

namespace qm {

std::optional<LocalizedMessage> VerifiedPlanCleanupRules::zoneRestriction(std::string_view path,
                                                                          std::string_view home) const {
    return CleanupRules::zoneRestriction(path, home);
}

std::optional<CleanupUnit> VerifiedPlanCleanupRules::unit(std::string_view path, std::string_view home) const {
    return CleanupRules::unit(path, home);
}

std::optional<LocalizedMessage> VerifiedPlanCleanupRules::validate(const std::optional<CleanupRuleEvidence>& evidence,
                                                                   const CleanupUnit& unit,
                                                                   const std::optional<FileIdentity>& identity) const {
    return CleanupRules::validate(evidence, unit, identity);
}

}  // namespace qm
