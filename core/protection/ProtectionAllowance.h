#pragma once

#include <set>
#include <string>

namespace qm {

// What a plug-in bundle's own location may not protect it by: the rules of its plug-in folder,
// of its own extension and of its vendor folders. The plug-in rules build it; the protection
// engine only reads it.
struct ProtectionAllowance {
    // Path-prefix rules that cover the plug-in folder and may not protect the bundle.
    std::set<std::string> folderRuleIDs{};
    // The plug-in folder that holds the bundle.
    std::string folder{};
    // Extension rules that may not protect the bundle by its own extension.
    std::set<std::string> extensionRuleIDs{};
    // The bundle's own extension, lower case, without the dot.
    std::string bundleExtension{};
    // Name rules that may not protect the bundle through the path components from
    // `nameRulesFromComponent` on.
    std::set<std::string> nameRuleIDs{};
    // Index, from 0, among the non-empty components of the normalised path.
    int nameRulesFromComponent = 0;

    bool operator==(const ProtectionAllowance&) const = default;
};

}  // namespace qm
