#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "core/plugins/PluginZones.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The plug-in rules as scans ask them: targets, zones, the protection of a bundle in its own
// plug-in folder, and the assessment with the running-process rules. Thread-safe.
class VerifiedPluginRules final : public PluginRuleChecking {
public:
    bool isTarget(std::string_view path, const PluginLocations& locations) const override;
    ProtectionDecision targetDecision(std::string_view path, const PluginLocations& locations,
                                      const ProtectionEngine& engine) const override;
    std::optional<LocalizedMessage> zoneRefusal(std::string_view path, const PluginLocations& locations,
                                                bool onDisk) const override;
    Review assess(std::string_view path, const PluginLocations& locations, const std::optional<FileIdentity>& identity,
                  Timestamp now, const ProcessSnapshot& processes) const override;

private:
    // The plug-in folders of the locations without the device-and-inode test. They follow from
    // the locations' texts alone, so those of the last locations asked serve every later path.
    std::shared_ptr<const PluginRules::PluginZones> textZones(const PluginLocations& locations) const;

    mutable std::mutex mutex_;
    mutable std::optional<PluginLocations> zonesLocations_;
    mutable std::shared_ptr<const PluginRules::PluginZones> zones_;
};

}  // namespace qm
