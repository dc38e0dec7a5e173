// Which plug-in bundles may be ticked, the ticks themselves, and protection applied again.
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/plugins/PluginBundleProtection.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/plugins/PluginKeepRules.h"
#include "core/plugins/PluginZones.h"

namespace qm {

// Takes the snapshot that the other methods judge by. It is not updated later, so take a new one
// after the app's state or the host choices change.
PluginEligibility PluginCleanerModel::eligibility() const {
    PluginEligibility judged;
    const PluginKeepContext context = keepContext();
    // The formats are listed by hand: one left out here would get no keep reason and so would not
    // be held back by the host choices.
    for (const PluginFormat format :
         {PluginFormat::vst2, PluginFormat::vst3, PluginFormat::aax, PluginFormat::au, PluginFormat::clap}) {
        if (auto reason = PluginKeepRules::decide(format, context)) judged.keepReasons.emplace(format, *reason);
    }
    if (!app_) return judged;
    judged.appPresent = true;
    judged.brake = app_->cleanupBrake();
    judged.pausedNotice = app_->pausedNotice();
    const std::vector<std::string> roots = app_->pluginRootPaths();
    judged.pluginRootPaths = {roots.begin(), roots.end()};
    return judged;
}

void PluginCleanerModel::refreshSelectable() {
    // Ticks stay as they are during a scan; pruning waits for a call made in another state.
    if (state_ == ScanState::scanning) return;
    const PluginEligibility judged = eligibility();
    std::set<CandidateID> keep;
    for (const auto& [id, bundle] : bundles_) {
        // A bundle held back only by a running host keeps its tick, though it cannot be newly
        // ticked until the host quits.
        if (judged.isSelectable(bundle) || judged.isBlockedOnlyByRunningHost(bundle)) keep.insert(id);
    }
    SelectionModel pruned = selection_;
    pruned.prune(keep);
    setSelection(std::move(pruned));
}

void PluginCleanerModel::applyProtection(const ProtectionEngine& protection, const PluginLocations& locations) {
    const PluginRules::PluginZones zones(locations, false);
    bool changed = false;
    // The |= runs mark on every bundle; a short-circuiting || would stop marking after the first
    // change.
    for (auto& [id, bundle] : bundles_) changed |= PluginBundleProtection::mark(bundle, protection, zones);
    if (changed) emit bundlesChanged();
    refreshSelectable();
}

void PluginCleanerModel::toggleSelection(const Candidate& bundle) {
    // Removing a tick is allowed whatever the eligibility; only adding one is checked.
    if (!selection_.contains(bundle.id) && !isSelectable(bundle)) return;
    SelectionModel toggled = selection_;
    toggled.toggle(bundle);
    setSelection(std::move(toggled));
}

// Works on the bundles the search shows, so ticks on hidden ones stay. Switching off skips the
// eligibility check, which also clears ticks kept for a running host.
void PluginCleanerModel::setAllSelected(PluginFormat format, bool on) {
    const PluginEligibility judged = eligibility();
    SelectionModel changed = selection_;
    for (const Candidate& bundle : visibleBundles(format)) {
        if (!on || judged.isSelectable(bundle)) changed.setSelected(bundle, on);
    }
    setSelection(std::move(changed));
}

// Counts shown, selectable bundles only: 2 ticked of 5 gives mixed, 5 of 5 gives on. With none
// selectable there is no mark.
std::optional<CheckboxMark> PluginCleanerModel::selectAllMark(PluginFormat format) const {
    const PluginEligibility judged = eligibility();
    std::size_t selectable = 0;
    std::size_t ticked = 0;
    for (const Candidate& bundle : visibleBundles(format)) {
        if (!judged.isSelectable(bundle)) continue;
        ++selectable;
        if (selection_.contains(bundle.id)) ++ticked;
    }
    if (selectable == 0) return std::nullopt;
    if (ticked == 0) return CheckboxMark::off;
    return ticked == selectable ? CheckboxMark::on : CheckboxMark::mixed;
}

}  // namespace qm
