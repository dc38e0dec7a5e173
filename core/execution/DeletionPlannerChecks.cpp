/*
 * Decides whether one selected candidate may enter the plan, returning the first reason against it
 * or none. The checks on what the scan recorded come first, then for a candidate with a path those
 * of pathRefusal, then the method, the cleanup brake and the reviewed contents. On the way they
 * fill `accepted`, which the planner uses only when no reason comes back.
 */
#include <algorithm>
#include <variant>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/PlanRemovalPlaces.h"
#include "core/execution/RemovalReasons.h"
#include "core/model/ProviderIDs.h"
#include "core/protection/RemovalGate.h"

namespace qm {
namespace {

// No method counts as not moving to the Trash, so a candidate without one still goes through the
// path checks before it is refused for having none.
bool isMoveToTrash(const std::optional<DeletionMethod>& method) {
    return method && std::holds_alternative<DeletionMethod::MoveToTrash>(method->value);
}

// Found or inspected as a plug-in bundle, which only a recognised bundle may be.
bool claimsPluginBundle(const Candidate& candidate) {
    // Any one sign is enough, so a bundle proposed by another provider still makes the claim if
    // its inspection role or recorded evidence says so.
    return candidate.providerID == ProviderIDs::pluginCleaner ||
           (candidate.inspection() && candidate.inspection()->role == ContentRole::pluginBundle) ||
           candidate.pluginBundle();
}

}  // namespace

std::optional<LocalizedMessage> DeletionPlanner::refusal(const Candidate& candidate, const PlanScope& scope,
                                                         Accepted& accepted) const {
    if (candidate.itemClass == ItemClass::protected_ || candidate.itemClass == ItemClass::notInspected) {
        return L::planner::reasonClassNeverDeletable(title(candidate.itemClass));
    }
    // This is the protection recorded by the scan; pathRefusal asks the current engine again, as
    // the rules may have changed since.
    if (candidate.protection() && candidate.protection()->isProtected) {
        const auto& reasons = candidate.protection()->reasons;
        return reasons.empty() ? L::planner::reasonProtectedDefault() : L::planner::reasonProtected(reasons.front());
    }
    const auto& restrictions = candidate.restrictions();
    if (const auto blocking = std::find_if(restrictions.begin(), restrictions.end(),
                                           [](const Restriction& restriction) { return restriction.isBlocking(); });
        blocking != restrictions.end()) {
        return blocking->message();
    }
    const SharedText* path = candidate.kind.pathOrNull();
    if (path) {
        const PlanRemovalPlaces places(*scope.pluginZones, scope.zoneRestriction, *cleanupRules, protection.home());
        if (auto reason = pathRefusal(candidate, *path, places, accepted)) return reason;
    }
    // pathRefusal has already asked for this choice to tell the gate about the Trash; both calls
    // get the same answer, since it depends only on the candidate and the planner's settings.
    auto method = chooseMethod(candidate);
    if (!method) return L::planner::reasonNoMethod();
    accepted.method = std::move(*method);
    if (cleanupBrake) {
        if (auto reason = cleanupBrake->reason(candidate.providerID)) return reason;
    }
    // Comes before reviewedContent, which would report a path with neither identity nor inspection
    // as a folder that was not inspected.
    if (path && !candidate.identity) return L::planner::reasonIdentityNotRecorded();
    // Other kinds without a path skip this and leave accepted.reviewed empty.
    if (path || std::holds_alternative<CandidateKind::SimulatorDevice>(candidate.kind.value)) {
        auto reviewed = reviewedContent(candidate);
        if (auto* refused = std::get_if<Refusal>(&reviewed)) return std::move(refused->reason);
        accepted.reviewed = std::get<ReviewedContent>(std::move(reviewed));
    }
    return std::nullopt;
}

// The removal gate, with the checks of a recognised bundle's own evidence between its placement
// and its protection, and those of a rule unit's evidence after it.
std::optional<LocalizedMessage> DeletionPlanner::pathRefusal(const Candidate& candidate, const std::string& path,
                                                             const PlanRemovalPlaces& places,
                                                             Accepted& accepted) const {
    const RemovalAsk ask{path, candidate.providerID, isMoveToTrash(chooseMethod(candidate)),
                         claimsPluginBundle(candidate)};
    const RemovalGate gate(protection, places);
    const auto placed = gate.placement(ask);
    if (const auto* refusal = std::get_if<RemovalRefusal>(&placed)) return RemovalReasons::ofPlan(*refusal);
    // Kept beyond this check: a target in `accepted` is what makes fill copy the bundle evidence
    // and the host-choice fingerprint into the item.
    accepted.target = places.target(path);
    if (accepted.target) {
        if (auto reason = bundleRefusal(candidate, *accepted.target)) return reason;
    }
    // Takes the Placed value that a successful placement returned, so this step cannot move ahead
    // of the placement check.
    if (auto refusal = gate.protectionRefusal(std::get<RemovalGate::Placed>(placed))) {
        return RemovalReasons::ofPlan(*refusal);
    }
    if (const auto& unit = places.unit(path)) return unitRefusal(candidate, *unit);
    return std::nullopt;
}

}  // namespace qm
