#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One line of /proc/self/mountinfo: a mounted file system, with the escapes of its paths
// ("\040" for a blank and the like) decoded.
struct MountInfo {
    std::string deviceNumber;  // "major:minor"
    std::string root;          // the folder of the file system mounted here; "/" unless a bind mount
    std::string mountPoint;
    std::string mountOptions;  // comma-separated, per mount ("ro" or "rw" first)
    std::string fileSystemType;
    std::string source;  // "/dev/sda1", "server:/export", "tmpfs"...

    bool isReadOnly() const;

    bool operator==(const MountInfo&) const = default;

    // The mounts of the text, in its order; lines that do not have the format are skipped.
    static std::vector<MountInfo> parse(std::string_view text);
    // The mounts of this process's mount namespace; empty when they cannot be read.
    static std::vector<MountInfo> current();
};

}  // namespace qm
