#include "core/plugins/PluginZoneRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/base/TextPieces.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/DirectoryMeasurer.h"
#include "core/fs/PathPolicy.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::PluginRules {

namespace {

constexpr std::size_t mostComponents = 4;  // three vendor folders and the bundle

std::string_view extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

bool isBundleInternalName(std::string_view name) {
    static const std::set<std::string, std::less<>> names{"contents",      "macos",      "resources",
                                                          "frameworks",    "plugins",    "sharedsupport",
                                                          "_codesignature", "helpers",   "xpcservices"};
    return names.contains(lowercased(name));
}

bool hasEntryNamedContents(const std::string& folder) {
    struct stat status {};
    return ::lstat((folder + "/Contents").c_str(), &status) == 0;
}

std::optional<std::string> prepared(std::string_view path) {
    const auto normal = PathPolicy::normalized(path);
    if (!normal) return std::nullopt;
    return PluginFolders::canonicalPath(*normal);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

using DeviceInode = std::pair<dev_t, ino_t>;

std::optional<DeviceInode> identityOf(const std::string& path, bool follow) {
    struct stat status {};
    const int result = follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return std::nullopt;
    return DeviceInode{status.st_dev, status.st_ino};
}

}  // namespace

bool isUsableName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool hasBundleExtension(std::string_view name) {
    const std::string extension = lowercased(extensionOf(name));
    if (extension.empty()) return false;
    return std::ranges::find(MusicProductionProfile::pluginExtensions, extension) !=
               MusicProductionProfile::pluginExtensions.end() ||
           DirectoryMeasurer::isPackagePath(name);
}

bool isPlainVendorFolder(const std::string& path, std::string_view name) {
    return !isBundleInternalName(name) && !hasEntryNamedContents(path);
}

std::optional<PluginTarget> target(std::string_view path, const PluginLocations& locations) {
    const auto canonical = prepared(path);
    if (!canonical) return std::nullopt;
    std::optional<PluginRoot> best;
    for (PluginRoot& root : PluginFolders::roots(locations)) {
        if (!canonical->starts_with(root.path + "/")) continue;
        if (!best || root.path.size() > best->path.size()) best = std::move(root);
    }
    if (!best) return std::nullopt;
    const auto components = nonEmptyPieces(std::string_view(*canonical).substr(best->path.size() + 1), '/');
    if (components.empty() || components.size() > mostComponents) return std::nullopt;

    const std::string_view bundleName = components.back();
    const auto format = PluginFolders::formatFromBundleExtension(extensionOf(bundleName));
    if (!format || *format != best->format || !isUsableName(bundleName)) return std::nullopt;
    if (bundleName.size() == extensionOf(bundleName).size() + 1) return std::nullopt;  // nothing before the dot

    std::vector<std::string> vendors;
    std::string folder = best->path;
    for (std::size_t index = 0; index + 1 < components.size(); ++index) {
        const std::string_view name = components[index];
        folder += "/" + std::string(name);
        if (!isUsableName(name) || hasBundleExtension(name) || !isPlainVendorFolder(folder, name)) return std::nullopt;
        vendors.emplace_back(name);
    }
    const std::int64_t fromComponent = PluginFolders::baseComponentCount(locations, best->scope);
    return PluginTarget{*canonical, *format, std::move(*best), std::move(vendors), fromComponent};
}

std::optional<LocalizedMessage> zoneBlocker(std::string_view path, const PluginLocations& locations, bool checkIdentity) {
    const auto canonical = prepared(path);
    if (!canonical) return L::plugins::rulesZoneUnreadable();
    const std::string lower = lowercased(*canonical);
    for (const PluginRoot& root : PluginFolders::roots(locations)) {
        const std::string rootPath = lowercased(root.path);
        if (lower == rootPath || lower == "/" || rootPath.starts_with(lower + "/")) return L::plugins::rulesZoneHolds();
        if (lower.starts_with(rootPath + "/")) {
            if (target(*canonical, locations)) return std::nullopt;
            return L::plugins::rulesZoneInside(shortName(root.format));
        }
    }
    if (checkIdentity) return identityZoneBlocker(*canonical, locations);
    return std::nullopt;
}

std::optional<LocalizedMessage> identityZoneBlocker(const std::string& path, const PluginLocations& locations) {
    std::map<DeviceInode, PluginFormat> roots;  // the first root of each identity decides
    std::set<DeviceInode> ancestors;
    for (const PluginRoot& root : PluginFolders::roots(locations)) {
        const auto identity = identityOf(root.path, true);
        if (!identity) continue;
        roots.emplace(*identity, root.format);
        for (std::string folder = root.path; folder != "/";) {
            folder = parentOf(folder);
            if (const auto ancestor = identityOf(folder, true)) ancestors.insert(*ancestor);
        }
    }
    if (roots.empty()) return std::nullopt;
    if (const auto own = identityOf(path, false); own && (ancestors.contains(*own) || roots.contains(*own))) {
        return L::plugins::rulesZoneHolds();
    }
    for (std::string folder = path; folder != "/";) {
        folder = parentOf(folder);
        const auto identity = identityOf(folder, true);
        if (!identity) continue;
        if (const auto found = roots.find(*identity); found != roots.end()) {
            return L::plugins::rulesZoneInside(shortName(found->second));
        }
    }
    return std::nullopt;
}

}  // namespace qm::PluginRules
