/*
 * Answers the removal gate's questions about a path by asking the plug-in and cleanup rules.
 * Bundle, protection and unit answers are each kept with the path they belong to until another
 * path is asked, while the zone questions go to the rules every time.
 */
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

ProtectionDecision CheckedRemovalPlaces::protection(std::string_view path, const ProtectionEngine& engine) const {
    if (!protection_ || protection_->first != path) {
        // A plug-in bundle gets its decision from the plug-in rules, which receive the engine as
        // well; any other path is judged by the engine alone.
        protection_.emplace(std::string(path), isPluginBundle(path)
                                                   ? pluginRules_.targetDecision(path, locations_, engine)
                                                   : engine.evaluate(path));
    }
    return protection_->second;
}

std::optional<LocalizedMessage> CheckedRemovalPlaces::pluginZone(std::string_view path) const {
    return pluginRules_.zoneRefusal(path, locations_, onDisk_);
}

std::optional<LocalizedMessage> CheckedRemovalPlaces::ruleZone(std::string_view path) const {
    return cleanupRules_.zoneRefusal(path, home_);
}

bool CheckedRemovalPlaces::isRuleUnit(std::string_view path) const { return unit(path).has_value(); }

const std::optional<CleanupUnit>& CheckedRemovalPlaces::unit(std::string_view path) const {
    // A path that names no unit is remembered too: the outer optional tells whether a path was
    // asked, the inner one whether it is a unit.
    if (!unit_ || unit_->first != path) unit_.emplace(std::string(path), cleanupRules_.unit(path, home_));
    return unit_->second;
}

}  // namespace qm
