#pragma once

#include <string>

#include "core/base/FileDescriptor.h"

namespace qm {

// Opens `folder` (a normalised path) for acting relative to it, without ever following a
// symbolic link below `trustedRoot` (a normalised path; the caller vouches for it and for every
// folder above it). When the folder lies inside the root, the root is opened and the folder is
// reached from it in one call that crosses and follows no link (or, where that fails, one
// component at a time with O_NOFOLLOW, to tell why); otherwise every component from "/" is
// reached that way. Nothing follows a link on the way, so a folder swapped for a link while the
// chain is opened stops it instead of redirecting it.
//
// Throws FileSystemError: `isSymlink` naming the first component that is a link,
// `notADirectory` for a component that is not a folder, `notFound` naming `folder` when a
// component is missing, or the mapped errno of a component that cannot be opened.
FileDescriptor openFolderChain(const std::string& folder, const std::string& trustedRoot);

// Opens a folder the caller vouches for by its full path, links followed (a home folder, a mount
// point). Throws FileSystemError with the mapped errno when it cannot be opened as a folder.
FileDescriptor openTrustedFolder(const std::string& path);

}  // namespace qm
