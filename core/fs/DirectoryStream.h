#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm {

// Reads the names of one open folder straight from the kernel (getdents64), with no stream
// buffer of its own and no status call of its own: a walk examines each entry itself anyway.
// Owns the folder's descriptor and closes it exactly once. Moving hands it over.
class DirectoryStream {
public:
    // Takes the descriptor; a descriptor that is not open (a failed open) gives a stream that is
    // not open, with errno as the open left it.
    explicit DirectoryStream(FileDescriptor folder);

    bool isOpen() const { return folder_.isOpen(); }
    // The folder's descriptor: entries are examined and opened relative to it.
    int fd() const { return folder_.get(); }

    // Appends every name of the folder but "." and ".." to `names`, in the order the file system
    // gives them; `afterEach`, when given, is called with the number of names kept so far after
    // each one. Returns 0, or the errno that ended the reading early (the names read until then
    // are kept); a descriptor that is not a folder gives ENOTDIR.
    int readNames(std::vector<std::string>& names, const std::function<void(std::size_t)>& afterEach = {});
    // The same for the open folder `folderFd`, which stays the caller's; its position moves to the end.
    static int readNamesOf(int folderFd, std::vector<std::string>& names,
                           const std::function<void(std::size_t)>& afterEach = {});
    // Calls `each` with every name of the folder but "." and ".." in the order the file system
    // gives them, each followed by a NUL while the call lasts; returns as readNames does.
    int forEachName(const std::function<void(std::string_view)>& each);
    // forEachName for the open folder `folderFd`, which stays the caller's, with each name's type
    // as the listing gives it (a dirent DT_ value, DT_UNKNOWN where the file system does not say).
    static int forEachEntryOf(int folderFd, const std::function<void(std::string_view, unsigned char)>& each);

private:
    FileDescriptor folder_;
};

}  // namespace qm
