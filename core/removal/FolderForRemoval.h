#pragma once

#include "core/fs/EntryStatus.h"

namespace qm {

// Opens folder `name` of `folderFd` for removal, never following a link; EXDEV when it is the
// root of a mount, which is neither opened nor, for an automount, triggered. Without openat2 (an
// old kernel, or a sandbox that refuses it) a look goes first (it triggers no automount) and
// what lies on the mount of `top` is opened. Returns the descriptor or -1 with errno set.
int openFolderForRemoval(int folderFd, const char* name, const EntryStatus& top);

}  // namespace qm
