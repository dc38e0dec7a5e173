/*
 * Answers the plan checks' plug-in questions through PluginRules and turns a recognised bundle
 * into the plan's Target. For many paths there are two kinds of Zones: AskedZones, the base
 * class's default, puts each path to the rules again, while PreparedZones builds one PluginZones
 * up front. The verified single and batch lookups both end in targetOf, so a bundle is described
 * the same way in each.
 */
#include "core/execution/PlanPluginRules.h"

#include <utility>

#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginZoneRules.h"
#include "core/plugins/PluginZones.h"

namespace qm {
namespace {

// Asks the rules themselves, path by path.
class AskedZones final : public PlanPluginRules::Zones {
public:
    AskedZones(const PlanPluginRules& rules, PluginLocations locations)
        : rules_(rules), locations_(std::move(locations)) {}
    std::optional<PlanPluginRules::Target> zone(std::string_view path) const override {
        return rules_.zone(path, locations_);
    }
    std::optional<LocalizedMessage> zoneBlocker(std::string_view path) const override {
        return rules_.zoneBlocker(path, locations_);
    }

private:
    // Only a reference, so the rules must outlive these zones; the locations are an own copy.
    const PlanPluginRules& rules_;
    PluginLocations locations_;
};

// The plug-in folders and their places worked out once, with the device-and-inode test.
class PreparedZones final : public PlanPluginRules::Zones {
public:
    explicit PreparedZones(const PluginLocations& locations) : zones_(locations, true) {}
    std::optional<PlanPluginRules::Target> zone(std::string_view path) const override {
        return VerifiedPlanPluginRules::targetOf(zones_.target(path));
    }
    std::optional<LocalizedMessage> zoneBlocker(std::string_view path) const override { return zones_.blocker(path); }

private:
    PluginRules::PluginZones zones_;
};

}  // namespace

std::unique_ptr<const PlanPluginRules::Zones> PlanPluginRules::zones(const PluginLocations& locations) const {
    return std::make_unique<AskedZones>(*this, locations);
}

std::unique_ptr<const PlanPluginRules::Zones> VerifiedPlanPluginRules::zones(const PluginLocations& locations) const {
    return std::make_unique<PreparedZones>(locations);
}

std::optional<PlanPluginRules::Target> VerifiedPlanPluginRules::targetOf(std::optional<PluginTarget> target) {
    if (!target) return std::nullopt;
    // Braced initialisers run left to right, so the path, format and allowance are read before the
    // target is moved into the last member. With the move placed earlier, they would be read from
    // a moved-from value.
    return Target{target->path, target->format, target->protectionAllowance(), std::move(*target)};
}

std::optional<PlanPluginRules::Target> VerifiedPlanPluginRules::zone(std::string_view path,
                                                                     const PluginLocations& locations) const {
    return targetOf(PluginRules::target(path, locations));
}

std::optional<LocalizedMessage> VerifiedPlanPluginRules::zoneBlocker(std::string_view path,
                                                                     const PluginLocations& locations) const {
    // PreparedZones passes the same true; if the two differed, a batch could answer otherwise than
    // a single question.
    return PluginRules::zoneBlocker(path, locations, true);
}

std::optional<LocalizedMessage> VerifiedPlanPluginRules::verifyEvidence(
    const std::optional<PluginBundleEvidence>& evidence, const Target& target,
    const std::optional<FileIdentity>& identity) const {
    // Only the target's bundle goes into the check; its separate path, format and allowance play
    // no part.
    return PluginRules::verifyEvidence(evidence, target.bundle, identity);
}

}  // namespace qm
