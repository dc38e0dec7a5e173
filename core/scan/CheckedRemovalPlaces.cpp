#include "core/scan/CheckedRemovalPlaces.h"

#include <utility>

namespace qm {

CheckedRemovalPlaces::CheckedRemovalPlaces(const PluginRuleChecking& pluginRules,
                                           const CleanupRuleChecking& cleanupRules, PluginLocations locations,
                                           std::string home, bool onDisk)
    : pluginRules_(pluginRules),
      cleanupRules_(cleanupRules),
      locations_(std::move(locations)),
      home_(std::move(home)),
      onDisk_(onDisk) {}

bool CheckedRemovalPlaces::isPluginBundle(std::string_view path) const {
    if (!bundle_ || bundle_->first != path) bundle_.emplace(std::string(path), pluginRules_.isTarget(path, locations_));
    return bundle_->second;
}

ProtectionDecision CheckedRemovalPlaces::pluginBundleProtection(std::string_view path,
                                                                const ProtectionEngine& engine) const {
    return pluginRules_.targetDecision(path, locations_, engine);
}

std::optional<LocalizedMessage> CheckedRemovalPlaces::pluginZone(std::string_view path) const {
    return pluginRules_.zoneRefusal(path, locations_, onDisk_);
}

std::optional<LocalizedMessage> CheckedRemovalPlaces::ruleZone(std::string_view path) const {
    return cleanupRules_.zoneRefusal(path, home_);
}

bool CheckedRemovalPlaces::isRuleUnit(std::string_view path) const {
    return cleanupRules_.unit(path, home_).has_value();
}

}  // namespace qm
