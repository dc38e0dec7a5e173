/*
 * Turns an application bundle on disk into an InstalledApp. readAppBundle opens the bundle folder,
 * then "Contents", then reads the list, and passes the bytes to installedAppFromPropertyList,
 * which touches no files itself. A failure at any step gives none, without saying which step it
 * was.
 */
#include "core/apps/AppBundleReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "core/apps/PropertyListDictionary.h"
#include "core/base/FileDescriptor.h"
#include "core/fs/SmallFile.h"

namespace qm {
namespace {

// The bundle's file name without its extension: "/Applications/Foo.app" gives "Foo".
std::string bundleFileName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    std::string name(path.substr(path.rfind('/') + 1));
    // Only the last extension goes: "Foo.1.app" gives "Foo.1". A name whose only dot comes first,
    // such as ".app", stays whole rather than becoming empty.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

std::optional<InstalledApp> installedAppFromPropertyList(std::span<const std::uint8_t> propertyList,
                                                         std::string_view bundlePath) {
    if (propertyList.empty() || propertyList.size() > kLargestInfoPlist) return std::nullopt;
    const auto root = PropertyListDictionary::parse(propertyList);
    if (!root) return std::nullopt;

    InstalledApp app;
    // The fallbacks apply only to missing keys: a display name that is present but empty is kept.
    app.name =
        root->text("CFBundleDisplayName").value_or(root->text("CFBundleName").value_or(bundleFileName(bundlePath)));
    app.bundleID = root->text("CFBundleIdentifier");
    app.version = root->text("CFBundleShortVersionString");
    app.build = root->text("CFBundleVersion");
    app.path = std::string(bundlePath);
    return app;
}

std::optional<InstalledApp> readAppBundle(std::string_view bundlePath) {
    const FileDescriptor bundle(::open(std::string(bundlePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!bundle.isOpen()) return std::nullopt;
    // Opening relative to the bundle's descriptor keeps both steps in the same folder, even if the
    // path is renamed in between.
    const FileDescriptor contents(::openat(bundle.get(), "Contents", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!contents.isOpen()) return std::nullopt;
    const auto bytes = readSmallFile(contents.get(), "Info.plist", kLargestInfoPlist);
    if (!bytes) return std::nullopt;
    return installedAppFromPropertyList(*bytes, bundlePath);
}

}  // namespace qm
