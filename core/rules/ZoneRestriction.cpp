/*
 * Tells whether a path touches a rule folder, first by text and then by place on disk. RuleZones
 * reads the places of the existing rule folders and their ancestors once; restriction() compares
 * lower-case paths and, if that finds nothing, passes on to identityRestriction(), which compares
 * device and inode. Both steps distinguish a path that is or holds a rule folder from one that
 * lies inside it.
 */
#include "core/rules/ZoneRestriction.h"

#include <sys/stat.h>

#include <vector>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FoldedPath.h"
#include "core/fs/ProtectionPaths.h"
#include "core/model/AllCases.h"
#include "core/model/CleanupRuleKind.h"
#include "core/rules/UnitRecognition.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

LocalizedMessage holds(CleanupRuleKind kind) { return messages::zoneHoldsRuleLocation(sentenceTitle(kind)); }

LocalizedMessage inside(CleanupRuleKind kind) {
    return messages::zoneInsideRuleLocation(sentenceTitle(kind), ruleID(kind), rootPath(kind));
}

// The path without its last component; "/" stays "/".
template <class Place>
const Place* find(const std::vector<Place>& places, const DeviceInode& key) {
    for (const auto& place : places) {
        if (place.key == key) return &place;
    }
    return nullptr;
}

}  // namespace

std::optional<DeviceInode> deviceInode(const std::string& path, bool followFinalLink) {
    struct stat status {};
    const int result = followFinalLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return std::nullopt;
    return DeviceInode{static_cast<std::int64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::string> deviceInodeText(const std::string& path, bool followFinalLink) {
    const auto key = deviceInode(path, followFinalLink);
    if (!key) return std::nullopt;
    return std::to_string(static_cast<std::int32_t>(key->device)) + ":" + std::to_string(key->inode);
}

std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view home) {
    return RuleZones(home).restriction(path);
}

RuleZones::RuleZones(std::string_view home) : home_(foldedPath(home)) {
    // With no usable home the lists stay empty, and restriction() answers every path with the
    // unreadable-location message.
    if (!home_) return;
    const std::string lowerHome = lowercased(*home_);
    for (const auto kind : allCases<CleanupRuleKind>()) {
        // Added before the existence check, so there is one entry per kind, in the order in which
        // restriction() steps through the list with its index.
        lowerRoots_.push_back(lowerHome + "/" + std::string(rootPath(kind)));
        const std::string root = *home_ + "/" + std::string(rootPath(kind));
        const auto key = deviceInode(root, true);
        if (!key) continue;
        roots_.push_back({*key, kind});
        std::string ancestor = root;
        // Climbs from the rule folder's parent up to and including "/": for /Users/a/.nvm/.cache
        // that is /Users/a/.nvm, /Users/a, /Users and "/". An ancestor whose status cannot be read
        // is left out and the climb goes on.
        do {
            ancestor = parentFolderPath(ancestor);
            if (const auto above = deviceInode(ancestor, true)) ancestors_.push_back({*above, kind});
        } while (ancestor != "/");
    }
}

std::optional<LocalizedMessage> RuleZones::restriction(std::string_view path) const {
    const auto foldedText = FoldedPath::of(path);
    if (!foldedText || !home_) return messages::zoneUnreadableLocation();
    const std::string_view folded = foldedText->view();
    // The volume may ignore letter case, so ".NVM/.cache" is the same folder as ".nvm/.cache".
    const std::string lowerPath = lowercased(folded);
    if (folded == "/") return messages::zoneHoldsHiddenFolderCaches();
    std::size_t index = 0;
    for (const auto kind : allCases<CleanupRuleKind>()) {
        const std::string& root = lowerRoots_[index++];
        // Neither is "/" here, so lying strictly inside is beginning with the folder and "/".
        if (lowerPath == root || liesStrictlyInside(root, lowerPath)) return holds(kind);
        if (liesStrictlyInside(lowerPath, root)) {
            const auto named = unit(folded, *home_);
            // Returning here also skips the comparison by place, which would find the rule folder
            // among the unit's ancestors and hold the unit back. Recognition uses the path in its
            // own letter case, so a unit under ".NVM" is not recognised and gets the inside
            // message.
            if (named && named->kind == kind) return std::nullopt;
            return inside(kind);
        }
    }
    return identityRestriction(folded);
}

std::optional<LocalizedMessage> RuleZones::identityRestriction(std::string_view folded) const {
    // Ancestors are recorded just for rule folders that exist, so no roots means no ancestors
    // either, and nothing needs to be read.
    if (roots_.empty()) return std::nullopt;
    const std::string path(folded);
    // The final link is not followed: a symbolic link to a rule folder is its own item here and
    // does not count as the folder.
    if (const auto own = deviceInode(path, false)) {
        const Place* match = find(roots_, *own);
        // The first match wins, so a folder above several rule folders is reported for the
        // earliest of those rules.
        if (!match) match = find(ancestors_, *own);
        if (match) return holds(match->kind);
    }
    if (path == "/") return std::nullopt;
    std::string ancestor = path;
    do {
        ancestor = parentFolderPath(ancestor);
        // Links are followed here, unlike for the item itself. If /Users/a/x links to a rule
        // folder, /Users/a/x/bin passes the text comparison, but its parent has the rule folder's
        // device and inode. There is no exception for units on this way in.
        const auto key = deviceInode(ancestor, true);
        if (!key) continue;
        if (const Place* match = find(roots_, *key)) return inside(match->kind);
    } while (ancestor != "/");
    return std::nullopt;
}

}  // namespace qm::CleanupRules
