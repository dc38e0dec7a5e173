#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/FileIdentity.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/PluginBundleSummary.h"
#include "core/model/ProtectionDecision.h"
#include "core/plugins/PluginLocations.h"
#include "core/protection/ProtectionEngine.h"
#include "core/system/ProcessSnapshot.h"

namespace qm {

// What scans ask of the plug-in rules about one path. A path the Plugin Cleaner recognises as a
// plug-in bundle in one of the plug-in folders is its "target". Every answer is a value; nothing
// here fails. Implementations may be called from several threads at once.
class PluginRuleChecking {
public:
    // The assessment of one target: what holds it back (its own blockers, then the refusals for
    // running hosts and for processes running from the bundle), what was verified, and the
    // evidence removal checks again.
    struct Review {
        std::vector<LocalizedMessage> blockers;
        std::vector<LocalizedMessage> facts;
        std::optional<PluginBundleEvidence> evidence;
        std::optional<PluginBundleSummary> summary;
    };

    virtual ~PluginRuleChecking() = default;
    // Whether the path is a plug-in bundle the Plugin Cleaner recognises at its location.
    virtual bool isTarget(std::string_view path, const PluginLocations& locations) const = 0;
    // The protection decision of a target, with the protection its own plug-in folder, extension
    // and vendor folders would give it lifted.
    virtual ProtectionDecision targetDecision(std::string_view path, const PluginLocations& locations,
                                              const ProtectionEngine& engine) const = 0;
    // Why a path that lies in or holds a plug-in folder is held back; `onDisk` adds the test by
    // device and inode.
    virtual std::optional<LocalizedMessage> zoneRefusal(std::string_view path, const PluginLocations& locations,
                                                        bool onDisk) const = 0;
    // Assesses a target with the bundle's identity (none when unreadable) at `now`.
    virtual Review assess(std::string_view path, const PluginLocations& locations,
                          const std::optional<FileIdentity>& identity, Timestamp now,
                          const ProcessSnapshot& processes) const = 0;
};

}  // namespace qm
