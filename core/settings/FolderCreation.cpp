/*
 * Walks the path from the top down and tries to create each folder, accepting an existing one, so
 * a folder made by another process meanwhile does no harm.
 */
#include "core/settings/FolderCreation.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void createFolderWithParents(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const auto prefix = path.substr(0, end);
        // Doubled and trailing slashes are skipped: "/a//b/" makes "/a" and then "/a//b".
        if (!prefix.empty() && !prefix.ends_with('/') && ::mkdir(prefix.c_str(), 0755) != 0) {
            const int error = errno;
            if (error != EEXIST) throw FileSystemError::fromErrno(error, prefix);
            if (!isFolder(prefix)) throw FileSystemError::notADirectory(prefix);
        }
        if (end == std::string::npos) return;
    }
}

}  // namespace qm
