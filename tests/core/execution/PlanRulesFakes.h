#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/catalog/L.h"
#include "core/execution/PlanCleanupRules.h"
#include "core/execution/PlanPluginRules.h"

namespace qm::testing {

// Plug-in folders under "/Users/a/Library/Audio/Plug-Ins": a ".vst3" or ".component" directly
// inside "VST3" or "Components" is a bundle; anything else inside, and "/Users/a/Library/Audio"
// itself, is held back. Evidence fits when it was recorded.
class FakePlanPluginRules final : public PlanPluginRules {
public:
    static constexpr std::string_view root = "/Users/a/Library/Audio/Plug-Ins/";

    std::optional<Target> zone(std::string_view path, const PluginLocations&) const override {
        if (!path.starts_with(root)) return std::nullopt;
        const auto rest = path.substr(root.size());
        if (rest.starts_with("VST3/") && rest.ends_with(".vst3") && rest.find('/', 5) == std::string_view::npos) {
            return Target{std::string(path), PluginFormat::vst3, {}};
        }
        if (rest.starts_with("Components/") && rest.ends_with(".component") &&
            rest.find('/', 11) == std::string_view::npos) {
            return Target{std::string(path), PluginFormat::au, {}};
        }
        return std::nullopt;
    }
    std::optional<LocalizedMessage> zoneBlocker(std::string_view path, const PluginLocations&) const override {
        if (path == "/Users/a/Library/Audio") return L::plugins::rulesZoneHolds();
        if (path.starts_with(root)) return L::plugins::rulesZoneInside("VST3");
        return std::nullopt;
    }
    std::optional<LocalizedMessage> verifyEvidence(const std::optional<PluginBundleEvidence>& evidence, const Target&,
                                                   const std::optional<FileIdentity>&) const override {
        if (!evidence) return L::plugins::rulesEvidenceNotRecorded();
        return std::nullopt;
    }
};

// One rule location, "/Users/a/.hs" unless told otherwise: each folder directly inside is a unit,
// of rule "HS2" when its name begins with "b", else "HS1"; anything deeper, and the folders
// holding it, are held back. Evidence fits when it was recorded.
class FakePlanCleanupRules final : public PlanCleanupRules {
public:
    explicit FakePlanCleanupRules(std::string root = "/Users/a/.hs") : location(std::move(root)) {}

    std::string location;

    std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view) const override {
        if (unit(path, "")) return std::nullopt;
        if (path.starts_with(location + "/")) {
            return L::core::cleanupRule::zoneInsideRuleLocation("caches", "HS1", ".hs");
        }
        if (location.starts_with(std::string(path) + "/")) {
            return L::core::cleanupRule::zoneHoldsHiddenFolderCaches();
        }
        return std::nullopt;
    }
    std::optional<CleanupUnit> unit(std::string_view path, std::string_view) const override {
        const std::string prefix = location + "/";
        if (!path.starts_with(prefix)) return std::nullopt;
        const auto name = path.substr(prefix.size());
        if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
        return CleanupUnit{name.starts_with("b") ? CleanupRuleKind::maestroDriverCache : CleanupRuleKind::nodeDownload,
                           std::string(path),
                           {}};
    }
    std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence, const CleanupUnit&,
                                             const std::optional<FileIdentity>&) const override {
        if (!evidence) return L::core::cleanupRule::evidenceNotRecorded();
        return std::nullopt;
    }
};

}  // namespace qm::testing
