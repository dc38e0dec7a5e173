#include <algorithm>
#include <variant>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/fs/PathPolicy.h"

namespace qm {
namespace {

LocalizedMessage firstReasonOf(const ProtectionDecision& decision) {
    return decision.reasons.empty() ? LocalizedMessage{} : decision.reasons.front();
}

}  // namespace

std::optional<LocalizedMessage> DeletionPlanner::refusal(const Candidate& candidate, const PlanScope& scope,
                                                         Accepted& accepted) const {
    if (candidate.itemClass == ItemClass::protected_ || candidate.itemClass == ItemClass::notInspected) {
        return L::planner::reasonClassNeverDeletable(title(candidate.itemClass));
    }
    if (candidate.protection && candidate.protection->isProtected) {
        const auto& reasons = candidate.protection->reasons;
        return reasons.empty() ? L::planner::reasonProtectedDefault() : L::planner::reasonProtected(reasons.front());
    }
    const auto& restrictions = candidate.restrictions;
    if (const auto blocking = std::find_if(restrictions.begin(), restrictions.end(),
                                           [](const Restriction& restriction) { return restriction.isBlocking(); });
        blocking != restrictions.end()) {
        return blocking->message();
    }
    const std::string* path = candidate.kind.pathOrNull();
    if (path) {
        if (auto reason = pathRefusal(candidate, *path, *scope.pluginZones, accepted)) return reason;
    }
    auto method = chooseMethod(candidate);
    if (!method) return L::planner::reasonNoMethod();
    accepted.method = std::move(*method);
    if (cleanupBrake) {
        if (auto reason = cleanupBrake->reason(candidate.providerID)) return reason;
    }
    if (path) {
        if (auto reason = cleanupRuleRefusal(candidate, *path, accepted.method, scope)) return reason;
        if (!candidate.identity) return L::planner::reasonIdentityNotRecorded();
    }
    if (path || std::holds_alternative<CandidateKind::SimulatorDevice>(candidate.kind.value)) {
        auto reviewed = reviewedContent(candidate);
        if (auto* refused = std::get_if<Refusal>(&reviewed)) return std::move(refused->reason);
        accepted.reviewed = std::get<ReviewedContent>(std::move(reviewed));
    }
    return std::nullopt;
}

// The checks of a path before its method is chosen: the plug-in checks, protection now, the
// system locations and the protected locations inside it.
std::optional<LocalizedMessage> DeletionPlanner::pathRefusal(const Candidate& candidate, const std::string& path,
                                                             const PlanPluginRules::Zones& zones,
                                                             Accepted& accepted) const {
    accepted.target = zones.zone(path);
    if (auto reason = pluginRefusal(candidate, path, zones, accepted.target)) return reason;
    const auto decision = accepted.target ? protection.decisionWithAllowance(path, accepted.target->allowance)
                                          : protection.evaluate(path);
    if (decision.isProtected) return nowProtectedReason(firstReasonOf(decision));
    if (PathPolicy::isProtected(path)) return L::planner::reasonSystemLocation();
    // isProtected refuses every path that does not normalise, and the engine normalises this one
    // itself.
    if (protection.protectsInside(path)) {
        return L::planner::reasonContainsAlwaysKeepOrProtected();
    }
    return std::nullopt;
}

}  // namespace qm
