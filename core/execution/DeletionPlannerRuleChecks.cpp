#include <variant>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/model/CleanupRuleKind.h"
#include "core/scan/CandidateFactorySteps.h"

namespace qm {
namespace {

using CandidateFactory::Steps::pluginCleaner;
using CandidateFactory::Steps::hiddenHomeCleanup;

bool isMoveToTrash(const DeletionMethod& method) {
    return std::holds_alternative<DeletionMethod::MoveToTrash>(method.value);
}

// Inspected in the role given, with nothing exempted.
bool inspectedAs(const Candidate& candidate, ContentRole role) {
    return candidate.inspection && candidate.inspection->role == role && candidate.inspection->exemptions.empty();
}

}  // namespace

// A recognised bundle goes only through the Plugin Cleaner, only to the Trash, with its recorded
// checks intact and under host choices that let its format go; anything else in or around a
// plug-in folder, or posing as a bundle, stays.
std::optional<LocalizedMessage> DeletionPlanner::pluginRefusal(
    const Candidate& candidate, const std::string& path, const PlanPluginRules::Zones& zones,
    const std::optional<PlanPluginRules::Target>& target) const {
    if (!target) {
        if (auto reason = zones.zoneBlocker(path)) return reason;
        if (candidate.providerID == pluginCleaner ||
            (candidate.inspection && candidate.inspection->role == ContentRole::pluginBundle) ||
            candidate.pluginBundle) {
            return L::planner::reasonNotPluginBundleHere();
        }
        return std::nullopt;
    }
    if (candidate.providerID != pluginCleaner) return L::planner::reasonPluginOnlyByPluginCleaner();
    const auto method = chooseMethod(candidate);
    if (!method || !isMoveToTrash(*method)) return L::planner::reasonPluginTrashOnly();
    if (auto reason = pluginRules->verifyEvidence(candidate.pluginBundle, *target, candidate.identity)) return reason;
    if (!inspectedAs(candidate, ContentRole::pluginBundle)) return L::planner::reasonNotInspectedAsPlugin();
    if (candidate.inspection->reviewCount > 0) return L::planner::reasonPluginInsideNotInspected();
    if (!pluginContext) return L::planner::reasonNeedsDawChoices();
    if (const auto kept = pluginContext->keepReasons.find(target->format); kept != pluginContext->keepReasons.end()) {
        return keptByDawChoicesReason(kept->second);
    }
    return std::nullopt;
}

// A unit of a hidden-folder cache rule goes only through Hidden-folder caches, only to the Trash,
// with its rule's evidence intact and inspected the way its rule requires; a path in or around a
// rule location that is no unit stays.
std::optional<LocalizedMessage> DeletionPlanner::cleanupRuleRefusal(const Candidate& candidate,
                                                                    const std::string& path,
                                                                    const DeletionMethod& method,
                                                                    const PlanScope& scope) const {
    if (auto reason = scope.zoneRestriction(path)) return reason;
    const auto unit = cleanupRules->unit(path, protection.home());
    if (!unit) return std::nullopt;
    if (candidate.providerID != hiddenHomeCleanup) return L::planner::reasonOtherSourceHiddenFolder();
    if (!isMoveToTrash(method)) return L::planner::reasonHiddenFolderTrashOnly();
    if (auto reason = cleanupRules->validate(candidate.cleanupRule, *unit, candidate.identity)) return reason;
    if (!inspectedAs(candidate, contentRole(unit->kind))) return L::planner::reasonNotInspectedPerRule();
    return std::nullopt;
}

}  // namespace qm
