#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/MountInfo.h"
#include "core/fs/VolumeInfo.h"

// The mounted volumes and the folding of data-volume paths into the form the user sees. Holds
// no state: every answer is read fresh. Here the volumes come from /proc/self/mountinfo and
// statvfs; hidden mounts (kernel and memory file systems, bind mounts of sub-folders) are left
// out as the platform leaves out hidden volumes.
namespace qm::VolumeLayout {

// What the platform says about a mounted block device.
struct DeviceTraits {
    bool isRemovable = false;
    bool isInternal = false;
};

// Where the facts of a volume come from; tests hand in fixed ones.
struct Sources {
    // The total and available bytes of the mounted volume, or nothing when unreadable.
    std::function<std::optional<std::pair<std::uint64_t, std::uint64_t>>(const std::string& mountPoint)> capacity;
    // The traits of the block device "major:minor".
    std::function<DeviceTraits(const std::string& deviceNumber)> device;

    static Sources system();
};

// The volumes of the mount table in its order; a volume whose capacity cannot be read is left
// out. Never fails.
std::vector<VolumeInfo> volumes(const std::vector<MountInfo>& mounts, const Sources& sources);
// The volumes of this process's mount table.
std::vector<VolumeInfo> mountedVolumes();

// Whether the volume holds a Time Machine backup (read from the disk each time).
bool isBackupVolume(const VolumeInfo& volume);
// Whether a scan leaves the volume out by default: never the root volume; otherwise network,
// removable, not internal, backup volumes and volumes mounted under "/Volumes/".
bool isOutsideDefaultScope(const VolumeInfo& volume);

// The folded path when it reaches the same item (device and inode, links not followed at the
// end), else the path unchanged. Never fails.
std::string canonicalize(std::string_view path);
// The mount point of the volume holding the path (links followed, as statfs follows them), or
// nothing when the path cannot be examined.
std::optional<std::string> mountPoint(const std::string& path);
// The device number of the item itself (lstat), or nothing when it cannot be examined.
std::optional<std::int64_t> device(const std::string& path);

}  // namespace qm::VolumeLayout
