/*
 * Decides whether a plug-in bundle may be ticked and picks the single reason shown when it may
 * not. The answers come from a snapshot of the app's brake, pause notice, plug-in folders and keep
 * reasons, together with the bundle's own protection and restrictions. A bundle must pass both its
 * own checks and those of the snapshot. The reason is found by a fixed sequence of tests where the
 * first match wins, so their order decides what the user reads.
 */
#include "app/plugins/PluginEligibility.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/plugins/PluginProcessRules.h"

namespace qm {

bool PluginEligibility::isHostRunning(const Restriction& restriction) {
    const auto* excluded = std::get_if<Restriction::Excluded>(&restriction.value);
    return excluded != nullptr && PluginRules::isHostRunning(excluded->reason);
}

std::optional<LocalizedMessage> PluginEligibility::brakeReason(const Candidate& bundle) const {
    return brake ? brake->reason(bundle.providerID) : std::nullopt;
}

bool PluginEligibility::isReleasableHere(const Candidate& bundle) const {
    // The folder must equal a listed root as text, and a bundle without plug-in evidence fails at
    // once.
    return bundle.pluginBundle() && pluginRootPaths.contains(bundle.pluginBundle()->root) &&
           !keepReasons.contains(bundle.pluginBundle()->format);
}

bool PluginEligibility::isSelectable(const Candidate& bundle) const {
    if (!appPresent || (bundle.isSelectable() && brakeReason(bundle))) return false;
    return !pausedNotice && bundle.isSelectable() && isReleasableHere(bundle);
}

bool PluginEligibility::isBlockedOnlyByRunningHost(const Candidate& bundle) const {
    if (!appPresent || pausedNotice || brakeReason(bundle)) return false;
    bool blocked = false;
    for (const Restriction& restriction : bundle.restrictions()) {
        if (!restriction.isBlocking()) continue;
        // One blocking restriction of another kind settles it, since quitting the host would not
        // free the bundle.
        if (!isHostRunning(restriction)) return false;
        blocked = true;
    }
    // At least one block must have been found, so a bundle without any answers false. The qm::
    // prefix reaches the free function that the member of the same name hides.
    return blocked && !bundle.isProtected() && qm::isSelectable(bundle.itemClass) && !bundle.availableMethods.empty() &&
           isReleasableHere(bundle);
}

std::optional<LocalizedMessage> PluginEligibility::unavailableReason(const Candidate& bundle) const {
    if (isSelectable(bundle)) return std::nullopt;
    if (appPresent && bundle.isSelectable()) {
        if (auto reason = brakeReason(bundle)) return reason;
    }
    if (bundle.isProtected()) {
        if (bundle.protection() && !bundle.protection()->reasons.empty()) return bundle.protection()->reasons.front();
        return L::plugins::keptProtected();
    }
    if (bundle.pluginBundle() && (!appPresent || !pluginRootPaths.contains(bundle.pluginBundle()->root))) {
        return L::plugins::keptSystemFolder();
    }
    const auto& restrictions = bundle.restrictions();
    // Another blocker is named before a running host; otherwise the user would quit the host and
    // find the bundle still blocked.
    const auto otherBlocker =
        std::ranges::find_if(restrictions, [](const Restriction& r) { return r.isBlocking() && !isHostRunning(r); });
    if (otherBlocker != restrictions.end()) return otherBlocker->message();
    if (std::ranges::any_of(restrictions, isHostRunning)) return L::plugins::keptHostRunning();
    if (bundle.inspection() && bundle.inspection()->protectedCount > 0) {
        return L::plugins::keptContainsProtected(bundle.inspection()->protectedCount);
    }
    if (bundle.pluginBundle()) {
        const auto kept = keepReasons.find(bundle.pluginBundle()->format);
        if (kept != keepReasons.end()) return kept->second.message();
    }
    if (appPresent && pausedNotice) return L::plugins::keptPaused();
    // Catches what no earlier test explains, such as a bundle without plug-in evidence.
    return L::plugins::keptNotRemovableHere();
}

}  // namespace qm
