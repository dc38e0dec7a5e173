/*
 * Answers a scan's plug-in questions by finding the target of a path in zones built from the
 * plug-in locations, then passing it to the plug-in rules. The zones for the last locations asked
 * are cached under a mutex and shared by the methods here, except for on-disk refusals.
 */
#include "core/scan/VerifiedPluginRules.h"

#include "core/plugins/PluginAssessment.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/plugins/PluginZoneRules.h"

namespace qm {

// The caller gets shared ownership, so its zones stay alive when another thread replaces the
// cached ones for other locations.
std::shared_ptr<const PluginRules::PluginZones> VerifiedPluginRules::textZones(const PluginLocations& locations) const {
    const std::lock_guard lock(mutex_);
    // The optional starts empty and so differs from any locations, which makes the first call
    // build the zones.
    if (zonesLocations_ != locations) {
        zones_ = std::make_shared<const PluginRules::PluginZones>(locations, false);
        zonesLocations_ = locations;
    }
    return zones_;
}

bool VerifiedPluginRules::isTarget(std::string_view path, const PluginLocations& locations) const {
    return textZones(locations)->target(path).has_value();
}

ProtectionDecision VerifiedPluginRules::targetDecision(std::string_view path, const PluginLocations& locations,
                                                       const ProtectionEngine& engine) const {
    if (const auto target = textZones(locations)->target(path)) return PluginRules::protection(engine, *target);
    return engine.evaluate(path);
}

std::optional<LocalizedMessage> VerifiedPluginRules::zoneRefusal(std::string_view path,
                                                                 const PluginLocations& locations, bool onDisk) const {
    // The cached zones were built with false for the on-disk test, so they cannot answer when it
    // is asked for.
    if (!onDisk) return textZones(locations)->blocker(path);
    return PluginRules::zoneBlocker(path, locations, true);
}

PluginRuleChecking::Review VerifiedPluginRules::assess(std::string_view path, const PluginLocations& locations,
                                                       const std::optional<FileIdentity>& identity, Timestamp now,
                                                       const ProcessSnapshot& processes) const {
    const auto target = textZones(locations)->target(path);
    // A path that is no plug-in target gets an empty review, without a look at the processes.
    if (!target) return {};
    PluginAssessment assessment = PluginRules::assess(*target, identity, now);
    std::optional<std::string> program;
    if (assessment.structure) program = assessment.structure->info.executable;
    // Made from the whole assessment, so it must come before the moves below empty its parts.
    PluginBundleSummary summary = PluginRules::summary(assessment);
    Review review{std::move(assessment.blockers), std::move(assessment.facts), std::move(assessment.evidence),
                  std::move(summary)};
    // Process blockers are appended after the assessment's own.
    for (auto& blocker : PluginRules::processBlockers(*target, program, processes))
        review.blockers.push_back(std::move(blocker));
    return review;
}

}  // namespace qm
