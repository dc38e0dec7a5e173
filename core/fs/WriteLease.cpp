#include "core/fs/WriteLease.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

namespace qm::WriteLease {

int take(int fd) {
    // An open that waits for the lease signals its holder, by default with SIGIO, which would end
    // this process: a signal ignored by default tells nobody instead. The lease is never waited on.
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return errno;
    return ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
}

bool isUnbroken(int fd) { return ::fcntl(fd, F_GETLEASE) == F_WRLCK; }

}  // namespace qm::WriteLease
