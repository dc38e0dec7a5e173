/*
 * Answers the CleanupRuleChecking interface by forwarding to the free functions of CleanupRules.
 * The exception is the zone question, which an object made by forScan answers from the rule
 * folders looked up once at its creation.
 */
#include "core/rules/VerifiedCleanupRules.h"

#include <utility>

#include "core/rules/RuleAssessor.h"
#include "core/rules/RuleOwners.h"
#include "core/rules/UnitRecognition.h"
#include "core/rules/ZoneRestriction.h"

namespace qm {

std::optional<CleanupUnit> VerifiedCleanupRules::unit(std::string_view path, std::string_view home) const {
    return CleanupRules::unit(path, home);
}

std::vector<ProcessOwner> VerifiedCleanupRules::owners(const CleanupUnit& unit, std::uint32_t userID) const {
    return CleanupRules::owners(unit, userID);
}

VerifiedCleanupRules::VerifiedCleanupRules(ScanZones zones) : scanZones_(std::move(zones)) {}

std::optional<LocalizedMessage> VerifiedCleanupRules::zoneRefusal(std::string_view path, std::string_view home) const {
    // The homes are compared as plain text, so another spelling of the same home falls through to
    // a fresh look-up.
    if (scanZones_ && scanZones_->home == home) return scanZones_->zones.restriction(path);
    return CleanupRules::zoneRestriction(path, home);
}

std::shared_ptr<const CleanupRuleChecking> VerifiedCleanupRules::forScan(std::string_view home) const {
    CleanupRules::RuleZones zones(home);
    // One existing rule folder is enough to give null, because answers then depend on places read
    // from disk, which are not kept for a whole scan.
    if (!zones.foundNoRuleFolder()) return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const VerifiedCleanupRules>(
        new VerifiedCleanupRules(ScanZones{std::string(home), std::move(zones)}));
}

RuleAssessment VerifiedCleanupRules::assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                            const ContentInspection& inspection,
                                            const RuleEnvironment& environment) const {
    return CleanupRules::assess(unit, manifest, inspection, environment);
}

}  // namespace qm
