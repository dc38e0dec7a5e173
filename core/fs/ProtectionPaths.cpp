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

// The folder part allows it when it is empty (the path lies in "/"), or begins with "/" and has
// no empty or "." component, NUL or trailing "/".
bool isComparableFolderPart(std::string_view folder) {
    if (folder.empty()) return true;
    if (folder.front() != '/') return false;
    // One pass: every "/" begins a component that is neither empty nor ".".
    const std::size_t size = folder.size();
    for (std::size_t at = 0; at < size; ++at) {
        if (folder[at] == '\0') return false;
        if (folder[at] != '/') continue;
        if (at + 1 == size || folder[at + 1] == '/') return false;
        if (folder[at + 1] == '.' && (at + 2 == size || folder[at + 2] == '/')) return false;
    }
    return true;
}

bool isComparableInFolder(std::string_view path, std::size_t lastSlash) {
    const std::string_view name = path.substr(lastSlash + 1);
    return !name.empty() && name != "." && name.find('\0') == std::string_view::npos && !isOnDataVolume(path);
}

bool isComparable(std::string_view path) {
    if (path == "/") return true;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || !isComparableInFolder(path, slash)) return false;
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
