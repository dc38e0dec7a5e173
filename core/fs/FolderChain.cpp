#include "core/fs/FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/LinkFreeOpen.h"
#include "core/fs/SafePath.h"

namespace qm {

namespace {

// The error for a component that could not be opened as a folder without following it.
FileSystemError componentError(int code, int parentFd, const std::string& name, const std::string& prefix,
                               const std::string& folder) {
    if (code == ENOENT) {
        return FileSystemError::notFound(folder);
    }
    if (code == ENOTDIR || code == ELOOP) {
        // O_NOFOLLOW | O_DIRECTORY refuses a link with ENOTDIR; tell a link from a file.
        struct stat status {};
        if (::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            return FileSystemError::isSymlink(prefix);
        }
        return code == ELOOP ? FileSystemError::isSymlink(prefix) : FileSystemError::notADirectory(prefix);
    }
    return FileSystemError::fromErrno(code, prefix);
}

}  // namespace

FileDescriptor openTrustedFolder(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) {
        throw FileSystemError::fromErrno(errno, path);
    }
    return fd;
}

FileDescriptor openFolderChain(const std::string& folder, const std::string& trustedRoot) {
    const SafePath target = SafePath::unchecked(folder);
    const SafePath root = SafePath::unchecked(SafePath::normalize(trustedRoot).value_or("/"));
    const bool insideRoot = target.isWithin(root);
    SafePath reached = insideRoot ? root : SafePath::unchecked("/");
    const auto all = target.components();
    const std::size_t skipped = reached.components().size();
    FileDescriptor current;
    if (skipped < all.size()) {
        // Mostly no link is on the way: one call that passes none reaches the folder (from "/" by
        // its full path, "/" being no link); otherwise the walk below says which component stops it.
        std::string rest = target.path;
        if (reached.path != "/") {
            current = openTrustedFolder(reached.path);
            rest = all[skipped];
            for (std::size_t i = skipped + 1; i < all.size(); ++i) rest += '/' + all[i];
        }
        auto reachedAtOnce = openWithoutLinks(current.isOpen() ? current.get() : AT_FDCWD, rest, folderOpenFlags);
        if (reachedAtOnce.isOpen()) return reachedAtOnce;
    }
    if (!current.isOpen()) current = openTrustedFolder(reached.path);
    for (std::size_t i = skipped; i < all.size(); ++i) {
        const std::string& name = all[i];
        const std::string prefix = (reached.path == "/" ? "" : reached.path) + "/" + name;
        FileDescriptor next(::openat(current.get(), name.c_str(), folderOpenFlags));
        if (!next.isOpen()) {
            throw componentError(errno, current.get(), name, prefix, folder);
        }
        current = std::move(next);
        reached = SafePath::unchecked(prefix);
    }
    return current;
}

}  // namespace qm
