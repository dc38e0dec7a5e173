/*
 * Passes the plan checks' questions on to CleanupRules, and answers them for many paths in two
 * ways: the base class's function asks zoneRestriction afresh for each path, while the verified
 * class builds one RuleZones for the home and puts every path to it.
 */
#include "core/execution/PlanCleanupRules.h"

#include <memory>
#include <string>

#include "core/rules/RuleEvidence.h"
#include "core/rules/UnitRecognition.h"
#include "core/rules/ZoneRestriction.h"

namespace qm {

std::function<std::optional<LocalizedMessage>(std::string_view)> PlanCleanupRules::zoneRestrictions(
    std::string_view home) const {
    // The home is copied, so the caller's view may end first; the rules are held by pointer only
    // and must outlive the function.
    return [this, home = std::string(home)](std::string_view path) { return zoneRestriction(path, home); };
}

std::function<std::optional<LocalizedMessage>(std::string_view)> VerifiedPlanCleanupRules::zoneRestrictions(
    std::string_view home) const {
    // Copies of the function share this one RuleZones, and none of them refers back to the rules
    // object.
    return [zones = std::make_shared<const CleanupRules::RuleZones>(home)](std::string_view path) {
        return zones->restriction(path);
    };
}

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
