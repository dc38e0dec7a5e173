/*
 * Decides whether a plug-in bundle must be kept, first by the engine's decision on the bundle
 * itself, then by what lies inside it. A protected bundle keeps the decision; one that only holds
 * a protected place gets a restriction instead. Candidates without a path, or outside the zones,
 * are left as they are.
 */
#include "app/plugins/PluginBundleProtection.h"

#include <algorithm>
#include <utility>

#include "core/plugins/PluginEvidence.h"

namespace qm::PluginBundleProtection {

bool mark(Candidate& bundle, const ProtectionEngine& protection, const PluginRules::PluginZones& zones) {
    const auto* path = std::get_if<CandidateKind::Path>(&bundle.kind.value);
    if (path == nullptr) return false;
    const auto target = zones.target(path->path);
    if (!target) return false;
    ProtectionDecision decision = PluginRules::protection(protection, *target);
    if (!decision.isProtected && !protection.protectsInside(path->path)) return false;
    // The edits go to a copy that is compared with the original below, so marking an already
    // marked bundle again returns false.
    Candidate marked = bundle;
    marked.itemClass = ItemClass::protected_;
    marked.availableMethods.clear();
    marked.isRecommended = false;
    if (decision.isProtected) {
        marked.editRare().protection = std::move(decision);
    } else {
        // One restriction however often protection is applied again; the count is not kept.
        const Restriction inside{Restriction::ContainsProtectedItems{1}};
        if (std::ranges::find(marked.restrictions(), inside) == marked.restrictions().end()) {
            marked.editRare().restrictions.push_back(inside);
        }
    }
    if (marked == bundle) return false;
    bundle = std::move(marked);
    return true;
}

bool sameRules(const ProtectionEngine& a, const ProtectionEngine& b) {
    return a.profile() == b.profile() && a.exclusions() == b.exclusions() && a.home() == b.home();
}

}  // namespace qm::PluginBundleProtection
