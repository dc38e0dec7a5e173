/*
 * Finds installed applications by reading bundles from a list of folders, in list order. Lookup by
 * identifier lists each folder and reads its bundles until one matches, while lookup by name
 * builds each candidate path directly and lists nothing. No result is kept between calls, so each
 * answer costs fresh disk reads.
 */
#include "core/apps/LaunchServicesAppInventory.h"

#include <fcntl.h>

#include <algorithm>

#include "core/apps/AppBundleReader.h"
#include "core/base/FileDescriptor.h"
#include "core/fs/DirectoryStream.h"

namespace qm {
namespace {

// The names of the "*.app" entries of a folder, sorted; none when it cannot be listed.
std::vector<std::string> bundleNames(const std::string& folder) {
    DirectoryStream stream(FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    std::vector<std::string> names;
    if (stream.isOpen()) stream.readNames(names);
    // The size test drops an entry called just ".app", which has no name before the extension.
    std::erase_if(names, [](const std::string& name) { return name.size() <= 4 || !name.ends_with(".app"); });
    // Directory order is unspecified, so sorting decides which bundle wins when two in a folder
    // share an identifier.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

LaunchServicesAppInventory LaunchServicesAppInventory::forHome(const std::string& home) {
    return LaunchServicesAppInventory(
        {"/Applications", home + "/Applications", "/System/Applications", "/Applications/Utilities"});
}

std::optional<InstalledApp> LaunchServicesAppInventory::appWithBundleID(std::string_view bundleID) const {
    for (const auto& folder : applicationDirectories_) {
        for (const auto& name : bundleNames(folder)) {
            auto app = readAppBundle(folder + "/" + name);
            // A bundle without an identifier has an empty optional here, which equals no text, not
            // even an empty one.
            if (app && app->bundleID == bundleID) return app;
        }
    }
    return std::nullopt;
}

std::optional<InstalledApp> LaunchServicesAppInventory::appNamed(std::string_view name) const {
    for (const auto& folder : applicationDirectories_) {
        // This matches the bundle's file name, not its display name. An unreadable bundle does not
        // end the search.
        if (auto app = readAppBundle(folder + "/" + std::string(name) + ".app")) return app;
    }
    return std::nullopt;
}

std::optional<InstalledApp> LaunchServicesAppInventory::bundleInfo(std::string_view path) const {
    return readAppBundle(path);
}

}  // namespace qm
