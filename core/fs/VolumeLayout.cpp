/*
 * Turns the mount table into a list of volumes with their capacity and traits, and tells which
 * mount or device a path belongs to. volumes filters the mounts and asks the given Sources about
 * each visible one; Sources::system supplies the answers of statvfs and /sys. mountPoint reads the
 * mount table itself, while canonicalize and device rely on lstat. Failed system calls here end in
 * an empty, false or unchanged answer, not in an exception.
 */
#include "core/fs/VolumeLayout.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"

namespace qm::VolumeLayout {

namespace {

constexpr std::array<std::string_view, 12> networkFileSystems{
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "fuse.sshfs", "davfs"};

bool isNetworkType(std::string_view type) {
    return std::find(networkFileSystems.begin(), networkFileSystems.end(), type) != networkFileSystems.end();
}

// Shown like the platform's visible volumes: the root, block devices and network shares, each
// mounted whole (a bind mount of a sub-folder is no volume of its own).
bool isVisible(const MountInfo& mount) {
    if (mount.mountPoint == "/") {
        return true;
    }
    return mount.root == "/" && (mount.source.starts_with("/dev/") || isNetworkType(mount.fileSystemType));
}

// Follows symbolic links; a failure of any kind, such as a folder that may not be searched, counts
// as absent.
bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::optional<std::string> firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

DeviceTraits systemDeviceTraits(const std::string& deviceNumber) {
    // /sys/dev/block/<major:minor> leads to the device; a partition's disk is its parent.
    const std::string link = "/sys/dev/block/" + deviceNumber;
    // realpath allocates the text it returns, so it is released with free.
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(link.c_str(), nullptr), &::free);
    if (!resolved) {
        return {};
    }
    const std::string device(resolved.get());
    auto removable = firstLine(device + "/removable");
    if (!removable) {
        // For a partition such as ".../sda/sda1" this reads ".../sda/removable", the file of the
        // whole disk.
        removable = firstLine(device + "/../removable");
    }
    DeviceTraits traits;
    traits.isRemovable = removable == "1";
    // A disk on USB whose file does not say "1" ends up neither removable nor internal.
    traits.isInternal = !traits.isRemovable && device.find("/usb") == std::string::npos;
    return traits;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> systemCapacity(const std::string& mountPoint) {
    struct statvfs status {};
    if (::statvfs(mountPoint.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // Block counts are in units of f_frsize and widened to 64 bits before multiplying: 1000 blocks
    // of 4096 bytes give 4096000. f_bavail leaves out the blocks reserved for privileged users.
    return std::pair{std::uint64_t{status.f_blocks} * status.f_frsize,
                     std::uint64_t{status.f_bavail} * status.f_frsize};
}

}  // namespace

Sources Sources::system() { return Sources{systemCapacity, systemDeviceTraits}; }

std::vector<VolumeInfo> volumes(const std::vector<MountInfo>& mounts, const Sources& sources) {
    std::vector<VolumeInfo> result;
    for (const auto& mount : mounts) {
        if (!isVisible(mount)) {
            continue;
        }
        const auto capacity = sources.capacity(mount.mountPoint);
        // A mount whose capacity cannot be read is left out altogether, the root included.
        if (!capacity) {
            continue;
        }
        VolumeInfo volume;
        volume.mountPoint = mount.mountPoint;
        volume.name = SafePath::unchecked(mount.mountPoint).lastComponent();
        volume.fileSystemType = mount.fileSystemType;
        volume.isRootVolume = mount.mountPoint == "/";
        volume.isNetwork = isNetworkType(mount.fileSystemType);
        // Other sources have no block device to ask about, so both traits stay false for them.
        if (!volume.isNetwork && mount.source.starts_with("/dev/")) {
            const auto traits = sources.device(mount.deviceNumber);
            volume.isRemovable = traits.isRemovable;
            volume.isInternal = traits.isInternal;
        }
        volume.isReadOnly = mount.isReadOnly();
        volume.totalCapacity = ByteCount{capacity->first};
        volume.availableCapacity = ByteCount{capacity->second};
        result.push_back(std::move(volume));
    }
    return result;
}

std::vector<VolumeInfo> mountedVolumes() { return volumes(MountInfo::current(), Sources::system()); }

bool isBackupVolume(const VolumeInfo& volume) {
    return exists(volume.mountPoint + "/Backups.backupdb") ||
           exists(volume.mountPoint + "/.com.apple.TimeMachine.supported");
}

bool isOutsideDefaultScope(const VolumeInfo& volume) {
    // Tested first because a root whose source is not under "/dev/" has isInternal false and would
    // otherwise count as outside.
    if (volume.isRootVolume) {
        return false;
    }
    // isBackupVolume looks on the disk, so it comes after the plain flags: a network share is
    // decided without touching it.
    return volume.isNetwork || volume.isRemovable || !volume.isInternal || isBackupVolume(volume) ||
           volume.mountPoint.starts_with("/Volumes/");
}

std::string canonicalize(std::string_view path) {
    const std::string original(path);
    const std::string folded = foldingDataVolume(std::string(path));
    // Folding changed nothing, so there is no second path to compare and no disk access.
    if (folded == original) {
        return original;
    }
    struct stat long_ {};
    struct stat short_ {};
    // The short path is given only when both name the same entry by device and inode, as
    // "/System/Volumes/Data/Users/x" and "/Users/x" may; lstat compares a final link itself, not
    // its target.
    if (::lstat(original.c_str(), &long_) == 0 && ::lstat(folded.c_str(), &short_) == 0 &&
        long_.st_dev == short_.st_dev && long_.st_ino == short_.st_ino) {
        return folded;
    }
    return original;
}

std::optional<std::string> mountPoint(const std::string& path) {
    // Links are resolved first, so the answer is the mount the path really leads to; a path that
    // does not exist has none.
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
    if (!resolved) {
        return std::nullopt;
    }
    const SafePath target = SafePath::unchecked(resolved.get());
    std::optional<std::string> best;
    // Later mounts cover earlier ones at the same place; the deepest covering mount wins.
    for (const auto& mount : MountInfo::current()) {
        // The mount points that pass all hold the same target, so the longest is the deepest: for
        // "/home/u/x", "/home" wins over "/".
        if (target.isWithin(SafePath::unchecked(mount.mountPoint)) &&
            (!best || mount.mountPoint.size() >= best->size())) {
            best = mount.mountPoint;
        }
    }
    return best;
}

std::optional<std::int64_t> device(const std::string& path) {
    struct stat status {};
    // For a symbolic link this is the device that holds the link, not that of its target.
    if (::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_dev);
}

}  // namespace qm::VolumeLayout
