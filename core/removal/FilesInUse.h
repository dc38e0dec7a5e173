#pragma once

#include <sys/types.h>

#include <unordered_set>

namespace qm {

// The regular files of one volume that a running process holds open or has mapped, as the
// kernel lists them for each process (/proc/<pid>/fd and /proc/<pid>/map_files). Emptying such a
// file in place would take its data from under that process (a mapped one dies of SIGBUS on its
// next read), where unlinking it would not. Only processes this one may look into are seen: a
// regular user's own.
class FilesInUse {
public:
    // A look at every process now, keeping the files on `device`.
    static FilesInUse onDevice(dev_t device);

    // Whether the file `inode` of the device is in use; any file is when no process could be
    // looked at (no /proc).
    bool contains(ino_t inode) const { return !looked_ || inodes_.contains(inode); }

private:
    bool looked_ = false;
    std::unordered_set<ino_t> inodes_;
};

}  // namespace qm
