#pragma once

#include <string>
#include <vector>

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

}  // namespace qm
