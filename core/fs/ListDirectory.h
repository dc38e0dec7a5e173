#pragma once

#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/MeasuredEntry.h"

namespace qm {

// The entries of one folder, one level deep, each with its own status snapshot (a symbolic link
// is listed as a link, whatever it points to), sorted by path in canonical Unicode order. The
// folder is opened without following a symbolic link at the path itself, and every entry is
// examined relative to it. An entry that cannot be examined (it vanished, permission, anything
// else) is left out silently.
//
// Throws FileSystemError: invalidPath for a path that is not absolute or has a ".." component;
// the mapped errno when the folder cannot be opened (notFound, notADirectory, accessDenied,
// isSymlink for a link at the path, ...) and when reading its names stops with an error, since
// callers take the list for the complete contents.
std::vector<MeasuredEntry> listDirectory(const std::string& path);

// A folder's entries, with the folder still open for going on relative to it.
struct FolderListing {
    FileDescriptor folder;
    std::vector<MeasuredEntry> entries;
};

// The entries of the folder `name` of the open folder `parent` (which may be AT_FDCWD), a folder
// at `path` (its normal form), for a walk that needs no more of an entry than its type unless it
// is a folder: an entry whose type the listing itself gives (a file, a link, a device...) comes
// with that type alone, every other field of its identity left at zero, and is not examined; a
// folder, and an entry of a type the file system does not give, is examined and left out as
// listDirectory does. Sorted as listDirectory sorts. The folder is opened without following a
// link at `name`. Throws FileSystemError with the mapped errno when the folder cannot be opened
// or its names cannot all be read.
FolderListing listFolderTypes(int parent, const std::string& name, const std::string& path);

}  // namespace qm
