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

bool liesInside(std::string_view path, std::string_view folder) {
    if (folder == "/" || path == folder) return true;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool liesStrictlyInside(std::string_view path, std::string_view folder) {
    return path != folder && liesInside(path, folder);
}

}  // namespace qm
