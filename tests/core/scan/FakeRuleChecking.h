#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "core/rules/CleanupRuleChecking.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm::testing {

// A cleanup rule that names one unit, refuses chosen zones and answers a fixed assessment; it
// keeps what it was asked with.
class FakeCleanupRules final : public CleanupRuleChecking {
public:
    std::optional<CleanupUnit> unitAt;  // the one unit, named by its exact path
    std::vector<ProcessOwner> ruleOwners;
    std::optional<LocalizedMessage> zone;  // the refusal for every path
    RuleAssessment answer;

    std::optional<CleanupUnit> unit(std::string_view path, std::string_view) const override {
        if (unitAt && unitAt->path == path) return unitAt;
        return std::nullopt;
    }
    std::vector<ProcessOwner> owners(const CleanupUnit&, std::uint32_t) const override { return ruleOwners; }
    std::optional<LocalizedMessage> zoneRefusal(std::string_view, std::string_view) const override { return zone; }
    RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                          const ContentInspection& inspection, const RuleEnvironment&) const override {
        std::lock_guard lock(mutex_);
        assessedManifests.push_back(manifest);
        assessedInspections.push_back(inspection);
        RuleAssessment result = answer;
        result.unit = unit;
        return result;
    }

    mutable std::vector<MeasurementResult::Manifest> assessedManifests;
    mutable std::vector<ContentInspection> assessedInspections;

private:
    mutable std::mutex mutex_;
};

// Plug-in rules that recognise one bundle path, refuse every zone with one message and answer a
// fixed review; they keep the identity comparison each zone test asked for.
class FakePluginRules final : public PluginRuleChecking {
public:
    std::optional<std::string> targetPath;
    std::optional<LocalizedMessage> zone;
    ProtectionDecision decisionForTarget;
    Review review;

    bool isTarget(std::string_view path, const PluginLocations&) const override {
        return targetPath && *targetPath == path;
    }
    ProtectionDecision targetDecision(std::string_view, const PluginLocations&,
                                      const ProtectionEngine&) const override {
        return decisionForTarget;
    }
    std::optional<LocalizedMessage> zoneRefusal(std::string_view, const PluginLocations&, bool onDisk) const override {
        std::lock_guard lock(mutex_);
        zoneTestsOnDisk.push_back(onDisk);
        return zone;
    }
    Review assess(std::string_view, const PluginLocations&, const std::optional<FileIdentity>& identity, Timestamp,
                  const ProcessSnapshot&) const override {
        std::lock_guard lock(mutex_);
        assessedIdentities.push_back(identity);
        return review;
    }

    mutable std::vector<bool> zoneTestsOnDisk;
    mutable std::vector<std::optional<FileIdentity>> assessedIdentities;

private:
    mutable std::mutex mutex_;
};

}  // namespace qm::testing
