#include "core/scan/VerifiedPluginRules.h"

#include "core/plugins/PluginAssessment.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/plugins/PluginZoneRules.h"

namespace qm {

bool VerifiedPluginRules::isTarget(std::string_view path, const PluginLocations& locations) const {
    return PluginRules::target(path, locations).has_value();
}

ProtectionDecision VerifiedPluginRules::targetDecision(std::string_view path, const PluginLocations& locations,
                                                       const ProtectionEngine& engine) const {
    if (const auto target = PluginRules::target(path, locations)) return PluginRules::protection(engine, *target);
    return engine.evaluate(path);
}

std::optional<LocalizedMessage> VerifiedPluginRules::zoneRefusal(std::string_view path,
                                                                 const PluginLocations& locations, bool onDisk) const {
    return PluginRules::zoneBlocker(path, locations, onDisk);
}

PluginRuleChecking::Review VerifiedPluginRules::assess(std::string_view path, const PluginLocations& locations,
                                                       const std::optional<FileIdentity>& identity, Timestamp now,
                                                       const ProcessSnapshot& processes) const {
    const auto target = PluginRules::target(path, locations);
    if (!target) return {};
    PluginAssessment assessment = PluginRules::assess(*target, identity, now);
    std::optional<std::string> program;
    if (assessment.structure) program = assessment.structure->info.executable;
    PluginBundleSummary summary = PluginRules::summary(assessment);
    Review review{std::move(assessment.blockers), std::move(assessment.facts), std::move(assessment.evidence),
                  std::move(summary)};
    for (auto& blocker : PluginRules::processBlockers(*target, program, processes))
        review.blockers.push_back(std::move(blocker));
    return review;
}

}  // namespace qm
