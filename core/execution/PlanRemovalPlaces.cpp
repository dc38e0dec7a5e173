/*
 * Answers where a path stands for removal by passing each question to the plug-in zones, the
 * cleanup rules or the protection engine. The bundle and unit questions go through target() and
 * unit(), which each remember one path, so asking isPluginBundle, protection and target in turn
 * for the same path works out its zone once.
 */
#include "core/execution/PlanRemovalPlaces.h"

namespace qm {

PlanRemovalPlaces::PlanRemovalPlaces(const PlanPluginRules::Zones& pluginZones, RuleZones ruleZones,
                                     const PlanCleanupRules& cleanupRules, std::string home)
    : pluginZones_(pluginZones),
      ruleZones_(std::move(ruleZones)),
      cleanupRules_(cleanupRules),
      home_(std::move(home)) {}

bool PlanRemovalPlaces::isPluginBundle(std::string_view path) const { return target(path).has_value(); }

ProtectionDecision PlanRemovalPlaces::protection(std::string_view path, const ProtectionEngine& engine) const {
    // A bundle is judged at its plug-in location as the rules give it.
    if (const auto& bundle = target(path)) return engine.decisionWithAllowance(bundle->path, bundle->allowance);
    return engine.evaluate(path);
}

std::optional<LocalizedMessage> PlanRemovalPlaces::pluginZone(std::string_view path) const {
    return pluginZones_.zoneBlocker(path);
}

std::optional<LocalizedMessage> PlanRemovalPlaces::ruleZone(std::string_view path) const { return ruleZones_(path); }

bool PlanRemovalPlaces::isRuleUnit(std::string_view path) const { return unit(path).has_value(); }

const std::optional<PlanPluginRules::Target>& PlanRemovalPlaces::target(std::string_view path) const {
    // A path without a bundle is remembered too, as an empty second half. Asking about another
    // path replaces the pair, so the returned reference shows a given path's answer only until
    // then.
    if (!target_ || target_->first != path) target_.emplace(std::string(path), pluginZones_.zone(path));
    return target_->second;
}

const std::optional<CleanupUnit>& PlanRemovalPlaces::unit(std::string_view path) const {
    // The path alone is enough as the key, since home_ keeps the value given at construction.
    if (!unit_ || unit_->first != path) unit_.emplace(std::string(path), cleanupRules_.unit(path, home_));
    return unit_->second;
}

}  // namespace qm
