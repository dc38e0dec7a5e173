/*
 * Turns stat records into identities and compares two of them. The readers differ in how they find
 * the item and report failure, yet all pass through fromStat(), so their results are comparable.
 * matches() and isUnchangedForRemoval() then tell whether an item is still the one recorded; the
 * second also checks the link count, and checks size and time for everything but folders.
 */
#include "core/fs/FileIdentity.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

FileType typeOf(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return FileType::regular;
        case S_IFDIR:
            return FileType::directory;
        case S_IFLNK:
            return FileType::symlink;
        default:
            return FileType::other;
    }
}

}  // namespace

FileIdentity FileIdentity::fromStat(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<std::int64_t>(status.st_dev);
    identity.inode = status.st_ino;
    identity.fileType = typeOf(status.st_mode);
    identity.size = status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
    // st_blocks counts units of 512 bytes whatever the file system's own block size, so 8 blocks
    // give 4096 bytes.
    identity.allocated = status.st_blocks < 0 ? 0 : static_cast<std::uint64_t>(status.st_blocks) * 512;
    identity.modificationTime =
        static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1'000'000'000.0;
    identity.linkCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(status.st_nlink, std::numeric_limits<std::uint32_t>::max()));
    identity.flags = DatalessTestMark::flagsFor(identity.device, identity.inode);
    identity.uid = status.st_uid;
    identity.gid = status.st_gid;
    // Keeps the permission, set-ID and sticky bits and drops the type, which fileType holds:
    // 0100644 becomes 0644.
    identity.mode = static_cast<std::uint16_t>(status.st_mode & 07777);
    return identity;
}

FileIdentity FileIdentity::lstat(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw FileSystemError::fromErrno(errno, path);
    return fromStat(status);
}

std::optional<FileIdentity> FileIdentity::lstatIfPresent(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return fromStat(status);
}

FileIdentity FileIdentity::fstatat(int directoryFD, const std::string& name, const std::string& path) {
    struct stat status {};
    if (::fstatat(directoryFD, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    return fromStat(status);
}

bool FileIdentity::matches(const FileIdentity& other) const {
    if (device != other.device || inode != other.inode || fileType != other.fileType) return false;
    // A folder's size and time change as entries come and go, so they are compared for regular
    // files only.
    if (fileType != FileType::regular) return true;
    return size == other.size && modificationTime == other.modificationTime;
}

bool FileIdentity::isUnchangedForRemoval(const FileIdentity& recorded) const {
    if (device != recorded.device || inode != recorded.inode || fileType != recorded.fileType) return false;
    if (fileType == FileType::directory) return true;
    // A hard link added or removed since the recording makes the item count as changed, even with
    // equal size and time.
    return size == recorded.size && modificationTime == recorded.modificationTime &&
           linkCount == recorded.linkCount;
}

}  // namespace qm
