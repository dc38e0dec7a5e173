/*
 * Opens a folder while refusing to cross into another mount, in one kernel call where openat2
 * works and by a check followed by a plain open elsewhere.
 */
#include "core/removal/FolderForRemoval.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/FolderOpenFlags.h"

namespace qm {

int openFolderForRemoval(int folderFd, const char* name, const EntryStatus& top) {
    open_how how{};
    how.flags = folderOpenFlags;
    how.resolve = RESOLVE_NO_XDEV;
    const long opened = ::syscall(SYS_openat2, folderFd, name, &how, sizeof how);
    // Only these two errors lead to the fallback; others, EXDEV among them, are returned with
    // errno intact.
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(opened);
    EntryStatus status;
    if (const int error = EntryStatus::read(folderFd, name, status); error != 0) {
        errno = error;
        return -1;
    }
    if (!status.isOnMountOf(top)) {
        errno = EXDEV;
        return -1;
    }
    return ::openat(folderFd, name, folderOpenFlags);
}

}  // namespace qm
