/*
 * Runs every check on one unit against a single Check record and turns that record into the
 * verdict. The generic checks come first, then those of the unit's shape, chosen by visiting the
 * shape variant, then the review matches. The last step reads the paths the shape's checks put
 * into settled, so it has to follow them. No stage here looks at earlier blockers, so the result
 * lists the problems of all stages together.
 */
#include "core/rules/RuleAssessor.h"

#include <algorithm>
#include <variant>

#include "core/catalog/L.h"
#include "core/rules/FirebaseEmulatorRule.h"
#include "core/rules/GenericChecks.h"
#include "core/rules/MaestroCacheRule.h"
#include "core/rules/NodeDownloadRule.h"
#include "core/rules/RuleCheck.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/SeleniumDownloadRule.h"

namespace qm::CleanupRules {
namespace {

// The checks of the unit's own rule, whatever the generic checks found. One call per shape, so a
// shape without checks of its own does not compile.
struct KindChecks {
    Check& check;

    // The flag is what separates the two Node shapes: true for a binary download, false for a
    // source one.
    void operator()(const CleanupUnit::NodeBinary& shape) const {
        checkNodeDownload(shape.slug, shape.version, true, check);
    }
    void operator()(const CleanupUnit::NodeSource& shape) const {
        checkNodeDownload(shape.slug, shape.version, false, check);
    }
    void operator()(const CleanupUnit::MaestroCache& shape) const {
        checkMaestroCache(shape.build, shape.derivedData, shape.cache, check);
    }
    void operator()(const CleanupUnit::FirebaseJar&) const { checkFirebaseJar(check); }
    void operator()(const CleanupUnit::FirebaseZip& shape) const { checkFirebaseZip(shape.product, check); }
    void operator()(const CleanupUnit::FirebaseUnpacked& shape) const {
        checkFirebaseUnpacked(shape.product, shape.version, check);
    }
    void operator()(const CleanupUnit::FirebaseProgram& shape) const { checkFirebaseProgram(shape.version, check); }
    void operator()(const CleanupUnit::SeleniumDriver& shape) const {
        checkSeleniumDriver(shape.driver, shape.version, check);
    }
    void operator()(const CleanupUnit::SeleniumManager& shape) const { checkSeleniumManager(shape.version, check); }
};

// Needs settled to be final. With 5 matches, 3 of them recorded as examples and all 3 settled, 2
// remain open and the general message is used; with 3 matches, all recorded and 2 settled, the
// message names the third.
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
    // A path without a slash is shown whole, since npos + 1 wraps to 0.
    const ProtectedMatch& first = *unsettled.front();
    check.addBlocker(
        L::core::cleanupRule::checkNeedsLookWithExample(first.path.substr(first.path.rfind('/') + 1), first.reason));
}

}  // namespace

RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                      const ContentInspection& inspection, const RuleEnvironment& env) {
    Check check{unit, env, manifest, {}, {}, {}, {}};
    genericChecks(check, inspection);
    std::visit(KindChecks{check}, unit.shape.value);
    checkReviewMatches(check, inspection);

    RuleAssessment assessment{unit, check.blockers, check.facts, check.settled, std::nullopt};
    const auto root = manifest.find("");
    // A manifest without the unit's own entry leaves the evidence empty even when nothing blocks,
    // and permitsRemoval is then false.
    if (check.blockers.empty() && root != manifest.end()) {
        assessment.evidence = makeEvidence(unit.kind, unit.path, root->second, check.references,
                                           LocalizedMessage::englishList(check.facts), env.now);
    }
    return assessment;
}

}  // namespace qm::CleanupRules
