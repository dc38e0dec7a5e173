#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/plugins/PluginLocations.h"
#include "core/protection/RemovalPlaces.h"
#include "core/rules/CleanupRuleChecking.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The places of the removal gate as the scan's rule checks answer them, for one home and one set
// of plug-in locations. Keeps the answers for the last path asked (whether it is a bundle, its
// protection and its cleanup-rule unit), which the gate and the scan both ask. Not for sharing
// between threads.
class CheckedRemovalPlaces final : public RemovalPlaces {
public:
    // `onDisk` adds the plug-in rules' test by device and inode. The rules must outlive the value.
    CheckedRemovalPlaces(const PluginRuleChecking& pluginRules, const CleanupRuleChecking& cleanupRules,
                         PluginLocations locations, std::string home, bool onDisk);

    bool isPluginBundle(std::string_view path) const override;
    // Kept for the last path, so the engine must be the same for every question of one path.
    ProtectionDecision protection(std::string_view path, const ProtectionEngine& engine) const override;
    std::optional<LocalizedMessage> pluginZone(std::string_view path) const override;
    std::optional<LocalizedMessage> ruleZone(std::string_view path) const override;
    bool isRuleUnit(std::string_view path) const override;

    // The cleanup-rule unit the path names, or none.
    const std::optional<CleanupUnit>& unit(std::string_view path) const;

private:
    const PluginRuleChecking& pluginRules_;
    const CleanupRuleChecking& cleanupRules_;
    PluginLocations locations_;
    std::string home_;
    bool onDisk_;
    mutable std::optional<std::pair<std::string, bool>> bundle_;
    mutable std::optional<std::pair<std::string, ProtectionDecision>> protection_;
    mutable std::optional<std::pair<std::string, std::optional<CleanupUnit>>> unit_;
};

}  // namespace qm
