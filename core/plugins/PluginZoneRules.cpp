/*
 * Holds the name and folder tests that decide what may count as a bundle or a vendor folder, and
 * offers one-call forms of the PluginZones queries. PluginZones in turn calls the name tests while
 * it walks a path. Each one-call form builds a new PluginZones, which derives the plug-in folders
 * again.
 */
#include "core/plugins/PluginZoneRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "core/base/UnicodeText.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/plugins/PluginZones.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::PluginRules {

namespace {

// "A.b.vst3" gives "vst3"; "A." gives an empty text, just like a name without a dot.
std::string_view extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

bool isBundleInternalName(std::string_view name) {
    static const std::set<std::string, std::less<>> names{"contents",       "macos",   "resources",
                                                          "frameworks",     "plugins", "sharedsupport",
                                                          "_codesignature", "helpers", "xpcservices"};
    // Letter case is folded first, so "MacOS" matches "macos".
    return names.contains(lowercased(name));
}

bool hasEntryNamedContents(const std::string& folder) {
    struct stat status {};
    // lstat lets even a broken link named "Contents" count as an entry. Any failure, not only a
    // missing entry, reads as no entry.
    return ::lstat((folder + "/Contents").c_str(), &status) == 0;
}

}  // namespace

bool isUsableName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 letters would be negative
    // there and be refused as control characters.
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
    // Recognising a bundle never uses folder identities, so they are left out and their stat calls
    // saved.
    return PluginZones(locations, false).target(path);
}

std::optional<LocalizedMessage> zoneBlocker(std::string_view path, const PluginLocations& locations,
                                            bool checkIdentity) {
    return PluginZones(locations, checkIdentity).blocker(path);
}

}  // namespace qm::PluginRules
