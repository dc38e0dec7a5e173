/*
 * Reads identities from the disk with statx and also converts plain stat records, so that both
 * sources give comparable results. Each converter fills the neutral Fields record, and
 * identityOf() does the clamping and casting for both; the statx path then adds the birth time,
 * which struct stat does not carry. The readers share readStatus() and differ in what a failure
 * means: an error, no identity, or no identity only for a missing item.
 */
#include "core/fs/FileIdentityReading.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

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

// 1 second and 500000000 nanoseconds give 1.5. For present-day times a double steps by about a
// quarter of a microsecond, so closer times can compare equal.
double secondsSinceEpoch(std::int64_t whole, std::int64_t nanoseconds) {
    return static_cast<double>(whole) + static_cast<double>(nanoseconds) / 1'000'000'000.0;
}

// The fields both status records share, in the forms the identity keeps.
struct Fields {
    dev_t device;
    std::uint64_t inode;
    mode_t mode;
    std::int64_t size;
    std::int64_t blocks;
    std::int64_t modifiedSeconds;
    std::int64_t modifiedNanoseconds;
    std::uint64_t linkCount;
    uid_t uid;
    gid_t gid;
};

FileIdentity identityOf(const Fields& fields) {
    FileIdentity identity;
    identity.device = static_cast<std::int64_t>(fields.device);
    identity.inode = fields.inode;
    identity.fileType = typeOf(fields.mode);
    identity.size = fields.size < 0 ? 0 : static_cast<std::uint64_t>(fields.size);
    identity.allocated = fields.blocks < 0 ? 0 : static_cast<std::uint64_t>(fields.blocks) * 512;
    identity.modificationTime = secondsSinceEpoch(fields.modifiedSeconds, fields.modifiedNanoseconds);
    // Clamped to the largest 32-bit value, since a plain cast would wrap: 4294967296 links would
    // become 0.
    identity.linkCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(fields.linkCount, std::numeric_limits<std::uint32_t>::max()));
    identity.flags = DatalessTestMark::flagsFor(identity.device, identity.inode);
    identity.uid = fields.uid;
    identity.gid = fields.gid;
    identity.mode = static_cast<std::uint16_t>(fields.mode & 07777);
    return identity;
}

// The entry itself, never what a link points to, with its birth time where there is one.
bool readStatus(int directoryFd, const std::string& name, struct statx& status) {
    return ::statx(directoryFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME,
                   &status) == 0;
}

}  // namespace

FileIdentity identityFromStat(const struct stat& status) {
    // The braces fill Fields by position, so the order must follow its declaration; swapped
    // integer neighbours would still compile.
    return identityOf({status.st_dev, status.st_ino, status.st_mode, status.st_size, status.st_blocks,
                       status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_nlink, status.st_uid, status.st_gid});
}

FileIdentity identityFromStatx(const struct statx& status) {
    // statx gives the device as major and minor numbers. makedev joins them into the form st_dev
    // has, which lets matches() compare identities from either record.
    FileIdentity identity = identityOf({makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino,
                                        status.stx_mode, static_cast<std::int64_t>(status.stx_size),
                                        static_cast<std::int64_t>(status.stx_blocks), status.stx_mtime.tv_sec,
                                        status.stx_mtime.tv_nsec, status.stx_nlink, status.stx_uid, status.stx_gid});
    // Where the kernel reports no birth time, the mask lacks this bit and birthTime keeps its
    // default.
    if ((status.stx_mask & STATX_BTIME) != 0) {
        identity.birthTime = secondsSinceEpoch(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
    }
    return identity;
}

FileIdentity lstatIdentity(const std::string& path) {
    struct statx status {};
    if (!readStatus(AT_FDCWD, path, status)) throw FileSystemError::fromErrno(errno, path);
    return identityFromStatx(status);
}

std::optional<FileIdentity> lstatIdentityIfPresent(const std::string& path) {
    struct statx status {};
    if (!readStatus(AT_FDCWD, path, status)) return std::nullopt;
    return identityFromStatx(status);
}

std::optional<FileIdentity> lstatIdentityUnlessMissing(const std::string& path) {
    struct statx status {};
    if (readStatus(AT_FDCWD, path, status)) return identityFromStatx(status);
    // errno must be read right after the failed call, before anything else can overwrite it.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw FileSystemError::fromErrno(errno, path);
}

FileIdentity fstatatIdentity(int directoryFD, const std::string& name, const std::string& path) {
    struct statx status {};
    // A relative name is looked up in the open folder itself, so the result holds even if the
    // folder's path has since been renamed.
    if (!readStatus(directoryFD, name, status)) throw FileSystemError::fromErrno(errno, path);
    return identityFromStatx(status);
}

}  // namespace qm
