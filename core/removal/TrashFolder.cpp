#include "core/removal/TrashFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/VolumeLayout.h"
#include "core/removal/NumberedName.h"

namespace qm {

namespace {

constexpr mode_t ownerOnly = 0700;
constexpr mode_t volumeTrashes = 01333;

// Opens folder `name` of `parentFd` without following a link, making it with `mode` first when
// it is missing. It is there for all but the first item moved: opened at once, no make is tried.
FileDescriptor openOrMake(int parentFd, const std::string& name, mode_t mode, const std::string& path) {
    FileDescriptor fd(::openat(parentFd, name.c_str(), folderOpenFlags));
    if (fd.isOpen()) return fd;
    if (errno != ENOENT) throw FileSystemError::fromErrno(errno, path);
    const bool made = ::mkdirat(parentFd, name.c_str(), mode) == 0;
    if (!made && errno != EEXIST) {
        throw FileSystemError::fromErrno(errno, path);
    }
    fd.reset(::openat(parentFd, name.c_str(), folderOpenFlags));
    if (!fd.isOpen()) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // The umask narrows what mkdir makes; the Trash folders need exactly their own modes.
    if (made && ::fchmod(fd.get(), mode) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    return fd;
}

bool sameItem(int folderFd, const std::string& name, const std::string& path, const FileIdentity& expected) {
    try {
        return expected.matches(fstatatIdentity(folderFd, name, path));
    } catch (const FileSystemError&) {
        return false;
    }
}

}  // namespace

TrashFolder TrashFolder::open(const std::string& itemFolder, std::int64_t device, const TrashOwner& owner) {
    struct stat home {};
    const bool onHomeVolume = !owner.home.empty() && ::stat(owner.home.c_str(), &home) == 0 &&
                              static_cast<std::int64_t>(home.st_dev) == device;
    std::string path;
    FileDescriptor trash;
    if (onHomeVolume) {
        path = (owner.home == "/" ? "" : owner.home) + "/.Trash";
        trash = openOrMake(openTrustedFolder(owner.home).get(), ".Trash", ownerOnly, path);
    } else {
        const auto volume = VolumeLayout::mountPoint(itemFolder);
        if (!volume) {
            throw FileSystemError::fromErrno(errno != 0 ? errno : ENOENT, itemFolder);
        }
        const std::string trashes = (*volume == "/" ? "" : *volume) + "/.Trashes";
        const FileDescriptor trashesFd =
            openOrMake(openTrustedFolder(*volume).get(), ".Trashes", volumeTrashes, trashes);
        // Shared by every user of the volume: only a root-owned, sticky one keeps them apart.
        struct stat shared {};
        if (::fstat(trashesFd.get(), &shared) != 0) {
            throw FileSystemError::fromErrno(errno, trashes);
        }
        if (shared.st_uid != 0 || (shared.st_mode & S_ISVTX) == 0) {
            throw FileSystemError::accessDenied(trashes);
        }
        path = trashes + "/" + std::to_string(owner.uid);
        trash = openOrMake(trashesFd.get(), std::to_string(owner.uid), ownerOnly, path);
    }
    struct stat status {};
    if (::fstat(trash.get(), &status) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // On a shared volume, a Trash anyone else can reach into is not the owner's own.
    if (status.st_uid != owner.uid || (!onHomeVolume && (status.st_mode & 07777) != ownerOnly)) {
        throw FileSystemError::accessDenied(path);
    }
    if (static_cast<std::int64_t>(status.st_dev) != device) {
        throw FileSystemError::crossDevice(path);
    }
    return TrashFolder(std::move(trash), std::move(path));
}

std::string TrashFolder::moveIn(int parentFd, const std::string& name, const std::string& displayPath,
                                const FileIdentity& expected) const {
    if (!sameItem(parentFd, name, displayPath, expected)) {
        throw FileSystemError::identityMismatch(displayPath);
    }
    std::string placed;
    if (const int error = moveUnderFreeName(parentFd, name, fd_.get(), name, placed); error != 0) {
        throw FileSystemError::fromErrno(error, displayPath);
    }
    const std::string newPath = path_ + "/" + placed;
    if (!sameItem(fd_.get(), placed, newPath, expected)) {
        // Swapped between the check and the move: put it back where it was, if still free.
        if (::renameat2(fd_.get(), placed.c_str(), parentFd, name.c_str(), RENAME_NOREPLACE) != 0) {
            throw FileSystemError::strayEntry(displayPath, newPath);
        }
        throw FileSystemError::identityMismatch(displayPath);
    }
    return newPath;
}

}  // namespace qm
