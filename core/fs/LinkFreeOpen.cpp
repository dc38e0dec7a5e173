/*
 * Asks the kernel through the raw openat2 call to refuse symbolic links anywhere in the path; a
 * failed call's -1 gives a closed descriptor.
 */
#include "core/fs/LinkFreeOpen.h"

#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdint>

namespace qm {

FileDescriptor openWithoutLinks(int folder, const std::string& path, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return FileDescriptor(static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how)));
}

}  // namespace qm
