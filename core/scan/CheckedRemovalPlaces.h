#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/plugins/PluginLocations.h"
#include "core/protection/RemovalPlaces.h"
#include "core/rules/CleanupRuleChecking.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The places of the removal gate as the scan's rule checks answer them, for one home and one set
// of plug-in locations. Keeps whether the last path asked is a bundle, which the gate asks twice.
// Not for sharing between threads.
class CheckedRemovalPlaces final : public RemovalPlaces {
public:
    // `onDisk` adds the plug-in rules' test by device and inode. The rules must outlive the value.
    CheckedRemovalPlaces(const PluginRuleChecking& pluginRules, const CleanupRuleChecking& cleanupRules,
                         PluginLocations locations, std::string home, bool onDisk);

    bool isPluginBundle(std::string_view path) const override;
    ProtectionDecision pluginBundleProtection(std::string_view path, const ProtectionEngine& engine) const override;
    std::optional<LocalizedMessage> pluginZone(std::string_view path) const override;
    std::optional<LocalizedMessage> ruleZone(std::string_view path) const override;
    bool isRuleUnit(std::string_view path) const override;

private:
    const PluginRuleChecking& pluginRules_;
    const CleanupRuleChecking& cleanupRules_;
    PluginLocations locations_;
    std::string home_;
    bool onDisk_;
    mutable std::optional<std::pair<std::string, bool>> bundle_;
};

}  // namespace qm
