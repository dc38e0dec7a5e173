#include "core/fs/ProtectionPaths.h"

#include "core/fs/PathPolicy.h"

namespace qm {
namespace {

constexpr std::string_view dataVolume = "/System/Volumes/Data";

}  // namespace

bool isOnDataVolume(std::string_view path) {
    return path.starts_with(dataVolume) && (path.size() == dataVolume.size() || path[dataVolume.size()] == '/');
}

std::string foldingDataVolume(std::string path) {
    if (path == dataVolume) return "/";
    if (isOnDataVolume(path)) path.erase(0, dataVolume.size());
    return path;
}

std::string comparablePath(std::string_view path) {
    return foldingDataVolume(PathPolicy::normalized(path).value_or(std::string(path)));
}

namespace {

// The part of a path before its last "/" as isComparable needs it: empty (the path lies in "/"),
// or beginning with "/", without an empty or "." component, NUL or trailing "/".
bool isComparableFolderPart(std::string_view folder) {
    if (folder.empty()) return true;
    if (folder.front() != '/' || folder.back() == '/' || folder.ends_with("/.")) return false;
    return folder.find("//") == std::string_view::npos && folder.find("/./") == std::string_view::npos &&
           folder.find('\0') == std::string_view::npos;
}

}  // namespace

bool isComparable(std::string_view path) {
    if (path == "/") return true;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view name = path.substr(slash + 1);
    if (name.empty() || name == "." || name.find('\0') != std::string_view::npos || isOnDataVolume(path)) return false;
    // A walk asks this of entry after entry of one folder: the folder's part is looked at once.
    thread_local std::string lastFolder;
    thread_local bool lastFolderComparable = true;  // that of "", the folder part of "/x"
    const std::string_view folder = path.substr(0, slash);
    if (folder != lastFolder) {
        lastFolder.assign(folder);
        lastFolderComparable = isComparableFolderPart(folder);
    }
    return lastFolderComparable;
}

bool liesInside(std::string_view path, std::string_view folder) {
    if (folder == "/" || path.size() == folder.size()) return folder == "/" || path == folder;
    // The "/" after the folder is looked at first: it turns most paths away without comparing.
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

bool liesStrictlyInside(std::string_view path, std::string_view folder) {
    return path != folder && liesInside(path, folder);
}

}  // namespace qm
