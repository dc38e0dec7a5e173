#pragma once

#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The plug-in rules as scans ask them: targets, zones, the protection of a bundle in its own
// plug-in folder, and the assessment with the running-process rules. Stateless and thread-safe.
class VerifiedPluginRules final : public PluginRuleChecking {
public:
    bool isTarget(std::string_view path, const PluginLocations& locations) const override;
    ProtectionDecision targetDecision(std::string_view path, const PluginLocations& locations,
                                      const ProtectionEngine& engine) const override;
    std::optional<LocalizedMessage> zoneRefusal(std::string_view path, const PluginLocations& locations,
                                                bool onDisk) const override;
    Review assess(std::string_view path, const PluginLocations& locations, const std::optional<FileIdentity>& identity,
                  Timestamp now, const ProcessSnapshot& processes) const override;
};

}  // namespace qm
