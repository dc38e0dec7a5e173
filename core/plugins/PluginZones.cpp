/*
 * Answers, for one set of plug-in folders, whether a path is a recognised bundle and whether the
 * folders hold it in place. The constructor prepares the folder list, its lower-cased copy and, on
 * request, the device and inode of each folder and its ancestors, so that many paths can be asked
 * about cheaply. blocker compares text first, calls target to let recognised bundles through, and
 * turns to identityBlocker only when the text shows no relation. The identities are a picture
 * taken at construction; folders created or replaced later are not noticed.
 */
#include "core/plugins/PluginZones.h"

#include <sys/stat.h>

#include "core/base/NameText.h"
#include "core/base/TextPieces.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FoldedPath.h"
#include "core/plugins/PluginFolders.h"
#include "core/plugins/PluginZoneRules.h"

namespace qm::PluginRules {
namespace {

constexpr std::size_t mostComponents = 4;  // three vendor folders and the bundle

// The text begins with the folder and "/", as `text.starts_with(folder + "/")` without a new text.
bool beginsInside(std::string_view text, std::string_view folder) {
    return text.size() > folder.size() && text.starts_with(folder) && text[folder.size()] == '/';
}

// Device and inode are needed together, as inode numbers are unique only within one file system.
// Any failure gives none.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path, bool follow) {
    struct stat status {};
    const int result = follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

PluginZones::PluginZones(const PluginLocations& locations, bool checkIdentity)
    : locations_(locations), roots_(PluginFolders::roots(locations)), checkIdentity_(checkIdentity) {
    // Entry n belongs to roots_[n]; blocker relies on this shared index to name the format.
    for (const PluginRoot& root : roots_) lowerRoots_.push_back(lowercased(root.path));
    if (!checkIdentity_) return;
    for (const PluginRoot& root : roots_) {
        const auto identity = identityOf(root.path, true);
        // A plug-in folder that cannot be read adds neither itself nor its ancestors.
        if (!identity) continue;
        rootPlaces_.emplace(*identity, root.format);
        // Climbs by the text of the path and includes "/" itself: "/a/b" records "/a" and "/".
        // Only an absolute path ends the loop.
        for (std::string folder = root.path; folder != "/";) {
            folder = parentFolderPath(folder);
            if (const auto ancestor = identityOf(folder, true)) ancestorPlaces_.insert(*ancestor);
        }
    }
}

std::optional<PluginTarget> PluginZones::target(std::string_view path) const {
    // PluginFolders::canonicalPath of the normal form, which would only normalise it again.
    const auto folded = FoldedPath::of(path);
    if (!folded) return std::nullopt;
    const std::string_view canonical = folded->view();
    const PluginRoot* best = nullptr;
    for (const PluginRoot& root : roots_) {
        if (!beginsInside(canonical, root.path)) continue;
        // The longest matching folder wins, so a bundle in a nested plug-in folder is judged by
        // the inner folder and its format.
        if (!best || root.path.size() > best->path.size()) best = &root;
    }
    if (!best) return std::nullopt;
    // The 1 skips the slash that beginsInside has confirmed. "A/B/X.vst3" gives three components;
    // with four vendor folders there would be five, which is too many.
    const auto components = nonEmptyPieces(canonical.substr(best->path.size() + 1), '/');
    if (components.empty() || components.size() > mostComponents) return std::nullopt;

    const std::string_view bundleName = components.back();
    const auto format = PluginFolders::formatFromBundleExtension(nameExtension(bundleName));
    // The extension must fit the folder it lies in: a VST3 bundle in a VST2 folder is not
    // recognised.
    if (!format || *format != best->format || !isUsableName(bundleName)) return std::nullopt;
    if (bundleName.size() == nameExtension(bundleName).size() + 1) return std::nullopt;  // nothing before the dot

    std::vector<std::string> vendors;
    std::string folder = best->path;
    // Stops before the last component, the bundle itself. The folder path grows with each step
    // because isPlainVendorFolder looks on the disk for that level's "Contents"; the name tests
    // come first and can spare that look.
    for (std::size_t index = 0; index + 1 < components.size(); ++index) {
        const std::string_view name = components[index];
        folder += '/';
        folder += name;
        if (!isUsableName(name) || hasBundleExtension(name) || !isPlainVendorFolder(folder, name)) return std::nullopt;
        vendors.emplace_back(name);
    }
    const std::int64_t fromComponent = PluginFolders::baseComponentCount(locations_, best->scope);
    return PluginTarget{std::string(canonical), *format, *best, std::move(vendors), fromComponent};
}

std::optional<LocalizedMessage> PluginZones::blocker(std::string_view path) const {
    const auto folded = FoldedPath::of(path);
    if (!folded) return L::plugins::rulesZoneUnreadable();
    const std::string_view canonical = folded->view();
    // Blocking ignores letter case while target compares the plug-in folder exactly. With the
    // folder "/R/VST3", the path "/r/vst3/A.vst3" therefore counts as inside but not as a bundle,
    // and is blocked.
    const std::string lower = lowercased(canonical);
    for (std::size_t index = 0; index < roots_.size(); ++index) {
        const std::string& rootPath = lowerRoots_[index];
        // "/" needs its own test: beginsInside would look for a second slash right after it and
        // find none.
        if (lower == rootPath || lower == "/" || beginsInside(rootPath, lower)) return L::plugins::rulesZoneHolds();
        if (beginsInside(lower, rootPath)) {
            // A recognised bundle leaves here at once, so the identity test is not run for it.
            if (target(canonical)) return std::nullopt;
            return L::plugins::rulesZoneInside(shortName(roots_[index].format));
        }
    }
    if (checkIdentity_) return identityBlocker(canonical);
    return std::nullopt;
}

std::optional<LocalizedMessage> PluginZones::identityBlocker(std::string_view prepared) const {
    if (rootPlaces_.empty()) return std::nullopt;
    const std::string path(prepared);
    // The item itself is not followed: a link that points to a plug-in folder is not that folder,
    // and removing it leaves the folder in place.
    if (const auto own = identityOf(path, false);
        own && (ancestorPlaces_.contains(*own) || rootPlaces_.contains(*own))) {
        return L::plugins::rulesZoneHolds();
    }
    for (std::string folder = path; folder != "/";) {
        folder = parentFolderPath(folder);
        // Parents are followed, because a link among them leads to the real place: if "/link"
        // points to a plug-in folder, "/link/A" is found to lie inside it. An unreadable parent is
        // passed over and the climb goes on.
        const auto identity = identityOf(folder, true);
        if (!identity) continue;
        if (const auto found = rootPlaces_.find(*identity); found != rootPlaces_.end()) {
            return L::plugins::rulesZoneInside(shortName(found->second));
        }
    }
    return std::nullopt;
}

}  // namespace qm::PluginRules
