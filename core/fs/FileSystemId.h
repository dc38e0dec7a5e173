#pragma once

#include <cstdint>

namespace qm {

// The id of the file system holding the open file `fd` (statfs f_fsid), which most file systems
// derive from the volume's UUID, so it stays when the volume comes back under another device
// number; 0 when it cannot be read or the file system gives none.
std::uint64_t fileSystemIdOf(int fd);

}  // namespace qm
