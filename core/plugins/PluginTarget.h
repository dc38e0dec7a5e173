#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/PluginFormat.h"
#include "core/plugins/PluginRoot.h"
#include "core/protection/ProtectionAllowance.h"

namespace qm {

// One plug-in bundle the Plugin Cleaner recognises, and the plug-in folder it lies in. Made only
// by PluginRules::target, never by hand.
struct PluginTarget {
    std::string path;  // canonical, in its own letter case
    PluginFormat format = PluginFormat::vst2;
    PluginRoot root;                          // the deepest plug-in folder that holds it
    std::vector<std::string> vendorFolders;   // between the root and the bundle, outermost first
    std::int64_t nameRulesFromComponent = 0;  // first path component below the root scope's base

    // What the bundle's own location may not protect it by: its plug-in folder's rule, the
    // plug-in extension rule for its own extension, and the folder-name rule below its base.
    ProtectionAllowance protectionAllowance() const;

    bool operator==(const PluginTarget&) const = default;
};

}  // namespace qm
