/*
 * Finds or makes the Trash folder for an item and moves the item in under a free name. open picks
 * ".Trash" in the owner's home when the home is on the item's device, and otherwise a folder named
 * by the uid inside ".Trashes" of the item's volume, then checks owner and device before handing
 * it out. moveIn renames into that open descriptor, checking the item's identity before and after.
 */
#include "core/fs/TrashFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/VolumeLayout.h"

namespace qm {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t ownerOnly = 0700;
// Sticky, with write and search but no read for everyone: users can add a folder of their own, yet
// not list the others.
constexpr mode_t volumeTrashes = 01333;
constexpr int mostAttempts = 10000;

// Opens folder `name` of `parentFd` without following a link, making it with `mode` first when
// it is missing.
FileDescriptor openOrMake(int parentFd, const std::string& name, mode_t mode, const std::string& path) {
    // `made` stays false for a folder that was already there, whose mode is then left as it is.
    const bool made = ::mkdirat(parentFd, name.c_str(), mode) == 0;
    if (!made && errno != EEXIST) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // An existing name that is a symbolic link or no folder fails here, through O_NOFOLLOW and
    // O_DIRECTORY.
    FileDescriptor fd(::openat(parentFd, name.c_str(), folderFlags));
    if (!fd.isOpen()) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // The umask narrows what mkdir makes; the Trash folders need exactly their own modes.
    if (made && ::fchmod(fd.get(), mode) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    return fd;
}

// A name that cannot be examined counts as no match, so moveIn reports a vanished item as a
// mismatch too.
bool sameItem(int folderFd, const std::string& name, const std::string& path, const FileIdentity& expected) {
    try {
        return expected.matches(FileIdentity::fstatat(folderFd, name, path));
    } catch (const FileSystemError&) {
        return false;
    }
}

}  // namespace

std::string numberedTrashName(const std::string& name, int attempt) {
    if (attempt <= 1) {
        return name;
    }
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    return stem + " " + std::to_string(attempt) + extension;
}

TrashFolder TrashFolder::open(const std::string& itemFolder, std::int64_t device, const TrashOwner& owner) {
    struct stat home {};
    // An empty home, or one that stat cannot examine, is no error: the volume's own Trash is used.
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
        const FileDescriptor trashesFd = openOrMake(openTrustedFolder(*volume).get(), ".Trashes", volumeTrashes, trashes);
        path = trashes + "/" + std::to_string(owner.uid);
        trash = openOrMake(trashesFd.get(), std::to_string(owner.uid), ownerOnly, path);
    }
    struct stat status {};
    if (::fstat(trash.get(), &status) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // A folder that already existed may belong to another user.
    if (status.st_uid != owner.uid) {
        throw FileSystemError::accessDenied(path);
    }
    // A rename cannot cross devices, and the folder found may be a mount of another one.
    if (static_cast<std::int64_t>(status.st_dev) != device) {
        throw FileSystemError::crossDevice(path);
    }
    return TrashFolder(std::move(trash), std::move(path));
}

std::string TrashFolder::moveIn(int parentFd, const std::string& name, const std::string& displayPath,
                                const FileIdentity& expected) const {
    for (int attempt = 1; attempt <= mostAttempts; ++attempt) {
        const std::string candidate = numberedTrashName(name, attempt);
        const std::string newPath = path_ + "/" + candidate;
        if (!sameItem(parentFd, name, displayPath, expected)) {
            throw FileSystemError::identityMismatch(displayPath);
        }
        // The kernel refuses a taken name in the same step as the move, so nothing in the Trash is
        // overwritten even when another process takes the name first. EEXIST leads to the next
        // number.
        if (::renameat2(parentFd, name.c_str(), fd_.get(), candidate.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw FileSystemError::fromErrno(errno, displayPath);
        }
        if (!sameItem(fd_.get(), candidate, newPath, expected)) {
            // Swapped between the check and the move: put it back where it was, if still free.
            ::renameat2(fd_.get(), candidate.c_str(), parentFd, name.c_str(), RENAME_NOREPLACE);
            throw FileSystemError::identityMismatch(displayPath);
        }
        return newPath;
    }
    // All the numbered names were taken.
    throw FileSystemError::fromErrno(EEXIST, displayPath);
}

}  // namespace qm
