/*
 * Checks a planned removal against its limits: the folders where it may take place, and whether
 * the plug-in review or cleanup rule behind it still holds. removalRoots picks the folders and
 * uses isAllowed to narrow them for plug-ins. Both check methods return no value when the item
 * passes and a message when it does not.
 */
#include <thread>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/ExecutionEngine.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/plugins/PluginFolders.h"

namespace qm {

// A root that cannot be normalized is passed over and grants nothing, and an empty list allows no
// path.
bool ExecutionEngine::isAllowed(const std::string& path, const std::vector<std::string>& roots) {
    const auto folded = foldingDataVolume(path);
    for (const auto& root : roots) {
        const auto normal = PathPolicy::normalized(foldingDataVolume(root));
        if (normal && liesInside(folded, *normal)) return true;
    }
    return false;
}

// A plug-in target without a list of its own gets just the plug-in folders inside the general
// roots. With /Users/a as sole root, a folder under /Users/a stays and one under /Library drops
// out.
std::vector<std::string> ExecutionEngine::removalRoots(bool pluginTarget, const ExecutionOptions& options,
                                                       const PluginLocations& locations, const std::string& home) {
    const auto roots = options.allowedRoots.value_or(std::vector<std::string>{home});
    if (!pluginTarget) return roots;
    if (options.pluginAllowedRoots) return *options.pluginAllowedRoots;
    std::vector<std::string> covered;
    for (const auto& pluginRoot : PluginFolders::roots(locations)) {
        if (isAllowed(pluginRoot.path, roots)) covered.push_back(pluginRoot.path);
    }
    return covered;
}

// Passes only when a current context exists, its fingerprint equals the one stored with the item,
// and it holds no keep reason for the target's format.
std::optional<LocalizedMessage> ExecutionEngine::checkPluginReview(const PlanItem& item,
                                                                   const PlanPluginRules::Target& target,
                                                                   const ExecutionOptions& options) const {
    if (!options.pluginContext) return L::exec::reasonPluginReviewNotCurrent();
    const auto context = options.pluginContext();
    if (!context) return L::exec::reasonPluginReviewNotCurrent();
    if (!item.pluginKeepContext || *item.pluginKeepContext != context->fingerprint) {
        return L::exec::reasonDawChoicesChanged();
    }
    const auto kept = context->keepReasons.find(target.format);
    if (kept != context->keepReasons.end()) return DeletionPlanner::keptByDawChoicesReason(kept->second);
    return std::nullopt;
}

std::optional<LocalizedMessage> ExecutionEngine::checkCleanupRule(const PlanItem& item, const CleanupUnit& unit,
                                                                  const MeasurementResult::Manifest& manifest,
                                                                  const ContentInspection& inspection) const {
    const RuleEnvironment environment{
        services_.user.homeDirectory,
        services_.user.uid,
        services_.protection,
        services_.processes->snapshot(),
        services_.clock(),
        std::nullopt,
        [flag = cancelFlag_] { return flag->isRaised(); },
        [processes = services_.processes](std::string_view folder, const std::vector<RunningProcess>& running) {
            return processes->fileUse(folder, running);
        }};
    // The assessment reads archives and metadata again; it runs on a thread of its own.
    RuleAssessment assessment;
    // The lambda writes to a local by reference, so join must finish before the result is read
    // below.
    std::jthread([&] { assessment = services_.ruleChecks->assess(unit, manifest, inspection, environment); }).join();
    if (!assessment.blockerMessages.empty()) {
        return L::exec::reasonExcludedNowNothingRemoved(assessment.blockerMessages.front());
    }
    // Missing evidence on either side counts as a change, so a rule match that cannot be compared
    // never passes.
    if (!assessment.evidence || !item.cleanupRule ||
        assessment.evidence->fingerprint != item.cleanupRule->fingerprint) {
        return L::exec::reasonRuleCheckChanged();
    }
    return std::nullopt;
}

}  // namespace qm
