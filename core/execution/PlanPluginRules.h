#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/FileIdentity.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginLocations.h"
#include "core/plugins/PluginTarget.h"
#include "core/protection/ProtectionAllowance.h"

namespace qm {

// The plug-in rules as plan checks ask them: which bundle a path designates, why a path in or
// around a plug-in folder stays, and whether a bundle's recorded checks still fit. Every answer
// is a value; nothing here fails or touches more of the disk than the rules themselves need.
class PlanPluginRules {
public:
    // The plug-in bundle a path designates, as far as plan checks read it.
    struct Target {
        std::string path;
        PluginFormat format = PluginFormat::vst2;
        ProtectionAllowance allowance;  // the bundle's own folder, extension and vendor rules
        PluginTarget bundle{};          // the bundle with its plug-in folder and vendor folders
        bool operator==(const Target&) const = default;
    };

    // The zone questions of many paths under one set of locations in a row (every path of one
    // plan), reading what does not depend on the path only once. Make one per batch.
    class Zones {
    public:
        virtual ~Zones() = default;
        // zone(path, locations) for the locations the value was made for.
        virtual std::optional<Target> zone(std::string_view path) const = 0;
        // zoneBlocker(path, locations) for the locations the value was made for.
        virtual std::optional<LocalizedMessage> zoneBlocker(std::string_view path) const = 0;
    };

    virtual ~PlanPluginRules() = default;
    // The bundle the path designates inside one of the plug-in folders, or none.
    virtual std::optional<Target> zone(std::string_view path, const PluginLocations& locations) const = 0;
    // Why a path that is no bundle stays: it lies inside a plug-in folder, holds one, or its place
    // cannot be read. Folders holding a plug-in folder are checked as well.
    virtual std::optional<LocalizedMessage> zoneBlocker(std::string_view path,
                                                        const PluginLocations& locations) const = 0;
    // Why the recorded checks (possibly absent) no longer fit the target and identity; none when
    // they do.
    virtual std::optional<LocalizedMessage> verifyEvidence(const std::optional<PluginBundleEvidence>& evidence,
                                                           const Target& target,
                                                           const std::optional<FileIdentity>& identity) const = 0;
    // The zone questions of many paths in a row; by default each is asked of zone and zoneBlocker.
    // The value holds this one.
    virtual std::unique_ptr<const Zones> zones(const PluginLocations& locations) const;
};

// The plug-in rules themselves: targets, zones (with the device-and-inode test) and the evidence
// re-check.
class VerifiedPlanPluginRules final : public PlanPluginRules {
public:
    std::optional<Target> zone(std::string_view path, const PluginLocations& locations) const override;
    std::optional<LocalizedMessage> zoneBlocker(std::string_view path, const PluginLocations& locations) const override;
    std::optional<LocalizedMessage> verifyEvidence(const std::optional<PluginBundleEvidence>& evidence,
                                                   const Target& target,
                                                   const std::optional<FileIdentity>& identity) const override;
    std::unique_ptr<const Zones> zones(const PluginLocations& locations) const override;
    // The plan's view of a bundle the rules recognised.
    static std::optional<Target> targetOf(std::optional<PluginTarget> target);
};

}  // namespace qm
