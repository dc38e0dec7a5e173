#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/EntryStatus.h"
#include "core/measure/Manifest.h"

namespace qm {

// Frees the space of a reviewed item's regular files in place, one file at a time, for a full
// volume that leaves no room to make the staging folder a removal needs. A file is emptied only
// when it is still exactly as reviewed, holds the only link to its data and lies on the item's
// mount, checked through a descriptor opened without following links; the folders leading to it
// are opened the same way and checked against the review. The emptied file itself is removed
// afterwards like any other entry, checked against what it became. A file that a process holds
// open or has mapped is never emptied (WriteLease): that program would lose the data or crash.
class ReviewedTruncation {
public:
    struct Emptied {
        FileIdentity identity;    // as the file is once emptied
        std::uint64_t allocated;  // what it held before: the space freed
    };
    using EmptiedFiles = std::unordered_map<std::string, Emptied>;

    // The item is entry `name` of the open folder `parentFd` (which must outlive the value), as
    // examined in `top` and reviewed as `expected` (the manifest's "" entry, or the examined
    // identity of a file removed without a manifest).
    ReviewedTruncation(int parentFd, std::string name, const EntryStatus& top, const FileIdentity& expected,
                       const Manifest* manifest);

    // Empties the next file that can be; false when none is left, when the volume has no free
    // inode (emptying frees blocks, never an inode) or once an emptied file left the volume's free
    // blocks where they were.
    bool emptyNext();

    // The emptied files by their path relative to the item; one given another link while it was
    // emptied is not among them: it changed, and is kept.
    const EmptiedFiles& emptied() const { return emptied_; }
    // How many files that could have been emptied were left whole because programs use them.
    std::int64_t keptInUse() const { return keptInUse_; }

private:
    struct OpenFolder {
        std::string relative;
        FileDescriptor fd;
    };

    bool emptyNextFile();
    bool tryEmpty(const std::string& relative, const FileIdentity& expected);
    // The folder of the item at `relative` ("" the item itself), opened and checked; -1 when it
    // is not the reviewed one.
    int folderAt(const std::string& relative);

    const int parentFd_;
    const std::string name_;
    const EntryStatus& top_;
    const FileIdentity& expected_;
    const Manifest* manifest_;
    Manifest::const_iterator next_;
    bool started_ = false;
    bool stopped_ = false;
    std::vector<OpenFolder> chain_;
    EmptiedFiles emptied_;
    std::string emptiedLast_;
    std::int64_t keptInUse_ = 0;
};

}  // namespace qm
