/*
 * Finds an installed tool by testing fixed paths in order against the file system.
 */
#include "core/system/ToolPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

std::vector<ToolPath> ToolPath::dockerCandidates() {
    return {ToolPath{"/usr/local/bin/docker"}, ToolPath{"/opt/homebrew/bin/docker"}};
}

std::optional<ToolPath> ToolPath::installedDocker() { return firstInstalled(dockerCandidates()); }

std::optional<ToolPath> ToolPath::firstInstalled(const std::vector<ToolPath>& candidates) {
    for (const auto& candidate : candidates) {
        if (candidate.isExecutableFile()) return candidate;
    }
    return std::nullopt;
}

bool ToolPath::isExecutableFile() const {
    struct stat status {};
    // Directories must be ruled out here, because their execute permission means search and would
    // pass the check below.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // AT_EACCESS tests with the effective ids; without it the real ids would be used.
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace qm
