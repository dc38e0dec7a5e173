#pragma once

#include <fcntl.h>

namespace qm {

// How a folder is opened to work inside it: read-only, a folder or nothing, never through a link,
// not inherited by children.
inline constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace qm
