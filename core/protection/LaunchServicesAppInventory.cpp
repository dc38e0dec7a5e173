/*
 * Finds installed apps by reading the bundles in a fixed list of folders, in the order forHome
 * gives. A lookup by bundle id lists each folder and reads its bundles until one fits, while a
 * lookup by name builds the path directly and needs no listing. Nothing is kept between calls, so
 * each one sees the disk as it is then.
 */
#include "core/protection/LaunchServicesAppInventory.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "core/protection/AppBundleReader.h"

namespace qm {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The names of the "*.app" entries of a folder, sorted; none when it cannot be listed.
std::vector<std::string> bundleNames(const std::string& folder) {
    std::vector<std::string> names;
    // A failed opendir gives null, for which unique_ptr does not call the closer.
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) return names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name(entry->d_name);
        // The size test drops an entry named just ".app". The name is copied because the next
        // readdir may overwrite it.
        if (name.size() > 4 && name.ends_with(".app")) names.emplace_back(name);
    }
    // readdir promises no order; sorting makes the choice repeatable when two bundles share an id.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

LaunchServicesAppInventory LaunchServicesAppInventory::forHome(const std::string& home) {
    return LaunchServicesAppInventory({"/Applications", home + "/Applications", "/System/Applications",
                                       "/Applications/Utilities"});
}

std::optional<InstalledApp> LaunchServicesAppInventory::appWithBundleID(std::string_view bundleID) const {
    for (const auto& folder : applicationDirectories_) {
        for (const auto& name : bundleNames(folder)) {
            auto app = readAppBundle(folder + "/" + name);
            if (app && app->bundleID == bundleID) return app;
        }
    }
    return std::nullopt;
}

std::optional<InstalledApp> LaunchServicesAppInventory::appNamed(std::string_view name) const {
    for (const auto& folder : applicationDirectories_) {
        if (auto app = readAppBundle(folder + "/" + std::string(name) + ".app")) return app;
    }
    return std::nullopt;
}

std::optional<InstalledApp> LaunchServicesAppInventory::bundleInfo(std::string_view path) const {
    return readAppBundle(path);
}

}  // namespace qm
