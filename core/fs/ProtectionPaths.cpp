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

bool isComparable(std::string_view path) {
    if (path == "/") return true;
    return path.starts_with('/') && !path.ends_with('/') && !path.ends_with("/.") &&
           path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
           path.find('\0') == std::string_view::npos && !isOnDataVolume(path);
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
