#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/model/CleanupRuleKind.h"

namespace qm {
namespace {

// Inspected in the role given, with nothing exempted.
bool inspectedAs(const Candidate& candidate, ContentRole role) {
    return candidate.inspection() && candidate.inspection()->role == role && candidate.inspection()->exemptions.empty();
}

}  // namespace

// A recognised bundle, proposed by the Plugin Cleaner to the Trash, goes with its recorded checks
// intact and under host choices that let its format go.
std::optional<LocalizedMessage> DeletionPlanner::bundleRefusal(const Candidate& candidate,
                                                               const PlanPluginRules::Target& target) const {
    if (auto reason = pluginRules->verifyEvidence(candidate.pluginBundle(), target, candidate.identity)) return reason;
    if (!inspectedAs(candidate, ContentRole::pluginBundle)) return L::planner::reasonNotInspectedAsPlugin();
    if (candidate.inspection()->reviewCount > 0) return L::planner::reasonPluginInsideNotInspected();
    if (!pluginContext) return L::planner::reasonNeedsDawChoices();
    if (const auto kept = pluginContext->keepReasons.find(target.format); kept != pluginContext->keepReasons.end()) {
        return keptByDawChoicesReason(kept->second);
    }
    return std::nullopt;
}

// A unit of a hidden-folder cache rule, proposed by Hidden-folder caches to the Trash, goes with
// its rule's evidence intact and inspected the way its rule requires.
std::optional<LocalizedMessage> DeletionPlanner::unitRefusal(const Candidate& candidate,
                                                             const CleanupUnit& unit) const {
    if (auto reason = cleanupRules->validate(candidate.cleanupRule(), unit, candidate.identity)) return reason;
    if (!inspectedAs(candidate, contentRole(unit.kind))) return L::planner::reasonNotInspectedPerRule();
    return std::nullopt;
}

}  // namespace qm
