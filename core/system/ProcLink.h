#pragma once

#include <string>

#include "core/system/ProcCalls.h"

namespace qm {

// The target of the link `name` in the open folder `folderFd` (AT_FDCWD for a path), or of the
// link `folderFd` itself was opened on when `name` is empty; without the " (deleted)" mark the
// kernel adds for an unlinked file. The error is the errno of the failed read.
ProcAnswer<std::string> readProcLink(int folderFd, const char* name);

}  // namespace qm
