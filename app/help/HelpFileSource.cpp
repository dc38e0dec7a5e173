/*
 * Reads one help file beneath the root folder, sorting failures into missing and unreadable before
 * and after a size-capped read.
 */
#include "app/help/HelpFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/fs/SmallFile.h"

namespace qm {

namespace {

// Help files are a few kilobytes; anything far larger is not one of ours.
constexpr std::uint64_t largestHelpFile = 4 * 1024 * 1024;

}  // namespace

HelpFileSource::File HelpResourceFolder::read(const std::string& relativePath) const {
    const std::string path = root_ + "/" + relativePath;
    struct stat status {};
    // The last path component is examined without following a link, so a dangling link is not
    // reported missing here.
    if (::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOTDIR means a parent in the path is not a folder, so nothing can exist there.
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? File::Status::missing : File::Status::unreadable, {}};
    }
    if (S_ISDIR(status.st_mode)) return {File::Status::missing, {}};
    const auto bytes = readSmallFile(path, largestHelpFile);
    if (!bytes) return {File::Status::unreadable, {}};
    return {File::Status::found, std::string(bytes->begin(), bytes->end())};
}

}  // namespace qm
