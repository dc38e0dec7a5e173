#pragma once

#include <optional>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The first reason the rules give against removing a path. Each asker words it in its own
// catalog; `reason` carries the rules' own message where they have one.
struct RemovalRefusal {
    enum class Kind {
        invalidPath,             // not in its one normal form
        systemLocation,          // the system table
        pluginBundleElsewhere,   // a recognised plug-in bundle, proposed by another source than the Plugin Cleaner
        pluginBundleNotToTrash,  // a recognised plug-in bundle, to be removed otherwise than to the Trash
        pluginZone,              // in or around a plug-in folder without being a bundle there (reason: the rule's)
        notPluginBundleHere,     // posing as a plug-in bundle outside the plug-in folders
        protectedNow,            // protection or Always keep (reason: the decision's first, if any)
        protectedInside,         // holds a protected or Always keep location (reason: the first one's)
        ruleZone,                // in or around a cleanup-rule location without being a unit (reason: the rule's)
        ruleUnitElsewhere,       // a cleanup-rule unit, proposed by another source than Hidden-folder caches
        ruleUnitNotToTrash,      // a cleanup-rule unit, to be removed otherwise than to the Trash
    };

    Kind kind = Kind::invalidPath;
    std::optional<LocalizedMessage> reason{};

    bool operator==(const RemovalRefusal&) const = default;
};

}  // namespace qm
