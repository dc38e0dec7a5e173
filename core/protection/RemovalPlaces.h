#pragma once

#include <optional>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ProtectionDecision.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

// What the rules of places say about a path: the plug-in folders and the cleanup rules'
// locations. Each asker of the removal gate fills it from the rules it was given, so its tests can
// give it rules of their own. Implementations may keep the answers for the last path asked.
class RemovalPlaces {
public:
    virtual ~RemovalPlaces() = default;
    // Whether the path is a plug-in bundle the Plugin Cleaner recognises in its plug-in folder.
    virtual bool isPluginBundle(std::string_view path) const = 0;
    // The protection of the path now; for a bundle, with what its own plug-in folder, extension
    // and vendor folders would protect it by lifted.
    virtual ProtectionDecision protection(std::string_view path, const ProtectionEngine& engine) const = 0;
    // Why a path that is no bundle stays: it lies in or holds a plug-in folder, or that place
    // cannot be read.
    virtual std::optional<LocalizedMessage> pluginZone(std::string_view path) const = 0;
    // Why a path inside or around a cleanup-rule location, without being one of its units, stays.
    virtual std::optional<LocalizedMessage> ruleZone(std::string_view path) const = 0;
    // Whether the path is a unit of a cleanup rule.
    virtual bool isRuleUnit(std::string_view path) const = 0;
};

}  // namespace qm
