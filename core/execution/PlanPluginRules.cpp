#include "core/execution/PlanPluginRules.h"

#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginZoneRules.h"

namespace qm {

std::optional<PlanPluginRules::Target> VerifiedPlanPluginRules::zone(std::string_view path,
                                                                     const PluginLocations& locations) const {
    auto target = PluginRules::target(path, locations);
    if (!target) return std::nullopt;
    return Target{target->path, target->format, target->protectionAllowance(), std::move(*target)};
}

std::optional<LocalizedMessage> VerifiedPlanPluginRules::zoneBlocker(std::string_view path,
                                                                     const PluginLocations& locations) const {
    return PluginRules::zoneBlocker(path, locations, true);
}

std::optional<LocalizedMessage> VerifiedPlanPluginRules::verifyEvidence(const std::optional<PluginBundleEvidence>& evidence,
                                                                        const Target& target,
                                                                        const std::optional<FileIdentity>& identity) const {
    return PluginRules::verifyEvidence(evidence, target.bundle, identity);
}

}  // namespace qm
