/*
 * Packs the two signed words of f_fsid into one number, cast to unsigned first so no sign bits
 * spread.
 */
#include "core/fs/FileSystemId.h"

#include <sys/vfs.h>

namespace qm {

std::uint64_t fileSystemIdOf(int fd) {
    struct statfs volume {};
    if (::fstatfs(fd, &volume) != 0) return 0;
    return static_cast<std::uint32_t>(volume.f_fsid.__val[0]) |
           std::uint64_t{static_cast<std::uint32_t>(volume.f_fsid.__val[1])} << 32;
}

}  // namespace qm
