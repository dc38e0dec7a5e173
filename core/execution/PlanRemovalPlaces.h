#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/execution/PlanCleanupRules.h"
#include "core/execution/PlanPluginRules.h"
#include "core/protection/RemovalPlaces.h"

namespace qm {

// The places of the removal gate as the plan's and the run's rules answer them. Keeps the plug-in
// target and the cleanup-rule unit of the last path asked, which the plan and the run check
// further themselves. Not for sharing between threads.
class PlanRemovalPlaces final : public RemovalPlaces {
public:
    using RuleZones = std::function<std::optional<LocalizedMessage>(std::string_view path)>;

    // The zones and rules must outlive the value; `ruleZones` answers the cleanup rules' zone
    // question for the home the rules' units are asked under.
    PlanRemovalPlaces(const PlanPluginRules::Zones& pluginZones, RuleZones ruleZones,
                      const PlanCleanupRules& cleanupRules, std::string home);

    bool isPluginBundle(std::string_view path) const override;
    ProtectionDecision protection(std::string_view path, const ProtectionEngine& engine) const override;
    std::optional<LocalizedMessage> pluginZone(std::string_view path) const override;
    std::optional<LocalizedMessage> ruleZone(std::string_view path) const override;
    bool isRuleUnit(std::string_view path) const override;

    // The plug-in bundle the path designates, or none.
    const std::optional<PlanPluginRules::Target>& target(std::string_view path) const;
    // The cleanup-rule unit the path names, or none.
    const std::optional<CleanupUnit>& unit(std::string_view path) const;

private:
    const PlanPluginRules::Zones& pluginZones_;
    RuleZones ruleZones_;
    const PlanCleanupRules& cleanupRules_;
    std::string home_;
    mutable std::optional<std::pair<std::string, std::optional<PlanPluginRules::Target>>> target_;
    mutable std::optional<std::pair<std::string, std::optional<CleanupUnit>>> unit_;
};

}  // namespace qm
