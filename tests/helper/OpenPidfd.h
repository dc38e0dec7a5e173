#pragma once
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/base/FileDescriptor.h"
#include "support/ErrnoError.h"

namespace qm::testing {

// A pidfd of the process, as the kernel opens one for any caller.
inline FileDescriptor openPidfd(pid_t pid) {
    FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd.isOpen()) throwErrno("opening a pidfd");
    return pidfd;
}

}  // namespace qm::testing
