#include "core/rules/RuleAssessor.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/rules/GenericChecks.h"
#include "core/rules/MaestroCacheRule.h"
#include "core/rules/NodeDownloadRule.h"
#include "core/rules/RuleCheck.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/SeleniumDownloadRule.h"

namespace qm::CleanupRules {
namespace {

// The checks of the unit's own rule, whatever the generic checks found. A shape without checks of
// its own is refused: the generic checks alone never prove a unit is what its tool keeps.
void kindChecks(Check& check) {
    const auto& shape = check.unit.shape.value;
    if (const auto* binary = std::get_if<CleanupUnit::NodeBinary>(&shape)) {
        checkNodeDownload(binary->slug, binary->version, true, check);
        return;
    }
    if (const auto* source = std::get_if<CleanupUnit::NodeSource>(&shape)) {
        checkNodeDownload(source->slug, source->version, false, check);
        return;
    }
    if (const auto* maestro = std::get_if<CleanupUnit::MaestroCache>(&shape)) {
        checkMaestroCache(maestro->build, maestro->derivedData, maestro->cache, check);
        return;
    }
    if (const auto* driver = std::get_if<CleanupUnit::SeleniumDriver>(&shape)) {
        checkSeleniumDriver(driver->driver, driver->version, check);
        return;
    }
    if (const auto* manager = std::get_if<CleanupUnit::SeleniumManager>(&shape)) {
        checkSeleniumManager(manager->version, check);
        return;
    }
    check.addBlocker(LocalizedMessage::verbatim("Tide Well cannot yet verify this kind of item, so it stays."));
}

void checkReviewMatches(Check& check, const ContentInspection& inspection) {
    std::vector<const ProtectedMatch*> unsettled;
    for (const auto& example : inspection.reviewExamples) {
        if (!check.settled.contains(example.path)) unsettled.push_back(&example);
    }
    // Matches beyond the recorded examples count as open unless explained.
    const auto settledExamples = static_cast<std::int64_t>(inspection.reviewExamples.size() - unsettled.size());
    if (inspection.reviewCount - settledExamples < 1) return;
    if (unsettled.empty()) {
        check.addBlocker(L::core::cleanupRule::checkNeedsLook());
        return;
    }
    const ProtectedMatch& first = *unsettled.front();
    check.addBlocker(L::core::cleanupRule::checkNeedsLookWithExample(first.path.substr(first.path.rfind('/') + 1),
                                                                     first.reason));
}

}  // namespace

RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                      const ContentInspection& inspection, const RuleEnvironment& env) {
    Check check{unit, env, manifest, {}, {}, {}, {}};
    genericChecks(check, inspection);
    kindChecks(check);
    checkReviewMatches(check, inspection);

    RuleAssessment assessment{unit, check.blockers, check.facts, check.settled, std::nullopt};
    const auto root = manifest.find("");
    if (check.blockers.empty() && root != manifest.end()) {
        assessment.evidence = makeEvidence(unit.kind, unit.path, root->second, check.references,
                                           LocalizedMessage::englishList(check.facts), env.now);
    }
    return assessment;
}

}  // namespace qm::CleanupRules
