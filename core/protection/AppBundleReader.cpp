/*
 * Reads an app's name, identifier and versions from the Info.plist in its bundle. The file is
 * reached step by step, each folder opened relative to the one before, and its bytes are read
 * under a size limit before they are parsed. Parsing is a separate function that works on bytes
 * alone, with the bundle path serving only as the recorded path and as a source for the name.
 * Problems with the files or the format give none rather than an exception.
 */
#include "core/protection/AppBundleReader.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/fs/FileDescriptor.h"

namespace qm {
namespace {

struct PlistFree {
    void operator()(plist_t node) const { ::plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// A missing key and a value of another type both count as absent. The node and its text belong to
// the dictionary, so the text is copied and nothing is freed here.
std::optional<std::string> textValue(plist_t dictionary, const char* key) {
    const plist_t node = ::plist_dict_get_item(dictionary, key);
    if (node == nullptr || ::plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
    std::uint64_t length = 0;
    const char* text = ::plist_get_string_ptr(node, &length);
    if (text == nullptr) return std::nullopt;
    return std::string(text, length);
}

// The bundle's file name without its extension: "/Applications/Foo.app" gives "Foo".
std::string bundleFileName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, so the whole path is the
    // name.
    std::string name(path.substr(path.rfind('/') + 1));
    // A dot at the start is part of the name, so ".hidden" stays whole, while "Foo.beta.app" loses
    // only ".app".
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::optional<std::vector<std::uint8_t>> readRegularFile(int directory, const char* name) {
    // O_NOFOLLOW refuses a symbolic link in place of the file, and O_NONBLOCK keeps the open from
    // waiting on a named pipe that has no writer. The type is checked on the opened descriptor, so
    // the check and the reads concern the same file.
    const FileDescriptor file(::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > kLargestInfoPlist) {
        return std::nullopt;
    }
    // One byte more than allowed tells a file that grew since fstat.
    std::vector<std::uint8_t> bytes(kLargestInfoPlist + 1);
    std::size_t filled = 0;
    // `read` may return fewer bytes than asked, so it is repeated until the end of the file or a
    // full buffer; a full buffer means the file is too large.
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    if (filled > kLargestInfoPlist) return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<InstalledApp> installedAppFromPropertyList(std::span<const std::uint8_t> propertyList,
                                                         std::string_view bundlePath) {
    if (propertyList.empty() || propertyList.size() > kLargestInfoPlist) return std::nullopt;
    plist_t parsed = nullptr;
    ::plist_from_memory(reinterpret_cast<const char*>(propertyList.data()), static_cast<std::uint32_t>(propertyList.size()),
                        &parsed);
    const Plist root(parsed);
    // A failed parse leaves `parsed` null. A property list may also have an array or a plain value
    // at its top, which has no keys to look up.
    if (!root || ::plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    InstalledApp app;
    // The display name wins over the bundle name, and the file name serves when neither is a
    // string. The other fields have no substitute and stay none.
    app.name = textValue(root.get(), "CFBundleDisplayName")
                   .value_or(textValue(root.get(), "CFBundleName").value_or(bundleFileName(bundlePath)));
    app.bundleID = textValue(root.get(), "CFBundleIdentifier");
    app.version = textValue(root.get(), "CFBundleShortVersionString");
    app.build = textValue(root.get(), "CFBundleVersion");
    app.path = std::string(bundlePath);
    return app;
}

std::optional<InstalledApp> readAppBundle(std::string_view bundlePath) {
    const FileDescriptor bundle(::open(std::string(bundlePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!bundle.isOpen()) return std::nullopt;
    // The bundle path itself may end in a symbolic link, but "Contents" may not be one. Opening it
    // relative to the bundle's descriptor keeps to the same folder even if the path is renamed
    // meanwhile.
    const FileDescriptor contents(::openat(bundle.get(), "Contents", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!contents.isOpen()) return std::nullopt;
    const auto bytes = readRegularFile(contents.get(), "Info.plist");
    if (!bytes) return std::nullopt;
    return installedAppFromPropertyList(*bytes, bundlePath);
}

}  // namespace qm
