#include "core/fs/SafeRemover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fs/DirectoryStream.h"
#include "core/fs/FileDescriptor.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PartialRemovalError.h"
#include "core/fs/SafePath.h"
#include "core/fs/TrashFolder.h"

namespace qm::SafeRemover {

namespace {

enum class Outcome { removed, kept, gone };

// What every step of one removal shares.
struct Removal {
    const Manifest* manifest;  // null without one
    std::int64_t volume;
    RemovalStats stats;
};

bool isNotFound(const FileSystemError& error) { return std::holds_alternative<FileSystemError::NotFound>(error.value()); }

// A listed entry that no longer exists, with every entry the manifest lists below it.
Outcome countVanished(const std::string& relativePath, const FileIdentity& expected, Removal& removal) {
    removal.stats.alreadyGone += 1;
    if (expected.fileType == FileType::directory && removal.manifest != nullptr) {
        const auto& manifest = *removal.manifest;
        if (relativePath.empty()) {
            removal.stats.alreadyGone += static_cast<std::int64_t>(manifest.size() - manifest.count(""));
        } else {
            // Keys below "a" are those from "a/" up to, not including, "a0" ('0' follows '/').
            const auto first = manifest.lower_bound(relativePath + "/");
            const auto last = manifest.lower_bound(relativePath + "0");
            removal.stats.alreadyGone += std::distance(first, last);
        }
    }
    return Outcome::gone;
}

// A folder bound in from elsewhere on the same volume shares its device; only this tells it apart.
bool isMountRoot(const struct statx& status) {
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

Outcome removeTree(int folderFd, const std::string& name, const std::string& displayPath, const std::string& relativePath,
                   const FileIdentity& expected, Removal& removal);

// Reviewed entries of a folder that its listing no longer holds are gone too, with what the
// manifest lists below them; counting them keeps the statistics exact.
void countUnlisted(const std::string& relativePath, const std::vector<std::string>& listed, Removal& removal) {
    if (removal.manifest == nullptr) {
        return;
    }
    const Manifest& manifest = *removal.manifest;
    const std::string prefix = relativePath.empty() ? "" : relativePath + "/";
    const std::unordered_set<std::string_view> names(listed.begin(), listed.end());
    auto entry = manifest.lower_bound(prefix);
    const auto end = relativePath.empty() ? manifest.end() : manifest.lower_bound(relativePath + "0");
    while (entry != end) {
        const std::string_view child = std::string_view(entry->first).substr(prefix.size());
        const auto slash = child.find('/');
        if (slash != std::string_view::npos) {
            // A deeper entry: skip the rest of that child's subtree.
            entry = manifest.lower_bound(prefix + std::string(child.substr(0, slash)) + "0");
            continue;
        }
        if (!child.empty() && !names.contains(child)) {
            countVanished(entry->first, entry->second, removal);
        }
        ++entry;
    }
}

// The entries of a folder opened as `directory`, then the folder itself when all of them went.
Outcome removeFolder(int folderFd, const std::string& name, const std::string& displayPath, const std::string& relativePath,
                     const FileIdentity& current, Removal& removal) {
    FileDescriptor opened(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen()) {
        if (errno == ENOENT) {
            return countVanished(relativePath, current, removal);
        }
        if (errno == ENOTDIR || errno == ELOOP) {
            // Swapped for a file or a link since it was examined.
            removal.stats.keptUnreviewed += 1;
            return Outcome::kept;
        }
        throw FileSystemError::fromErrno(errno, displayPath);
    }
    struct statx status {};
    if (::statx(opened.get(), "", AT_EMPTY_PATH, STATX_INO, &status) != 0 || status.stx_ino != current.inode ||
        static_cast<std::int64_t>(makedev(status.stx_dev_major, status.stx_dev_minor)) != removal.volume ||
        (!relativePath.empty() && isMountRoot(status))) {
        removal.stats.keptUnreviewed += 1;
        return Outcome::kept;
    }
    DirectoryStream directory(std::move(opened));
    if (!directory.isOpen()) {
        throw FileSystemError::fromErrno(errno, displayPath);
    }

    std::vector<std::string> names;
    if (const int error = directory.readNames(names); error != 0) {
        throw FileSystemError::fromErrno(error, displayPath);
    }
    countUnlisted(relativePath, names, removal);
    bool keptAny = false;
    for (const auto& entry : names) {
        const std::string entryRelative = relativePath.empty() ? entry : relativePath + "/" + entry;
        const auto reviewed = removal.manifest != nullptr ? removal.manifest->find(entryRelative) : Manifest::const_iterator{};
        if (removal.manifest == nullptr || reviewed == removal.manifest->end()) {
            removal.stats.keptUnreviewed += 1;
            removal.stats.keptNew += 1;
            keptAny = true;
            continue;
        }
        if (removeTree(directory.fd(), entry, displayPath + "/" + entry, entryRelative, reviewed->second, removal) ==
            Outcome::kept) {
            keptAny = true;
        }
    }
    if (keptAny) {
        return Outcome::kept;
    }

    // The folder must still be the one emptied, right before it goes.
    struct stat again {};
    if (::fstatat(folderFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_ino != current.inode ||
        static_cast<std::int64_t>(again.st_dev) != current.device) {
        removal.stats.keptUnreviewed += 1;
        return Outcome::kept;
    }
    if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0) {
        removal.stats.directoriesRemoved += 1;
        return Outcome::removed;
    }
    switch (errno) {
        case ENOENT:
            removal.stats.alreadyGone += 1;
            return Outcome::gone;
        case ENOTEMPTY:
        case EEXIST:
            removal.stats.keptUnreviewed += 1;
            return Outcome::kept;
        default:
            throw FileSystemError::fromErrno(errno, displayPath);
    }
}

Outcome removeTree(int folderFd, const std::string& name, const std::string& displayPath, const std::string& relativePath,
                   const FileIdentity& expected, Removal& removal) {
    FileIdentity current;
    try {
        current = FileIdentity::fstatat(folderFd, name, displayPath);
    } catch (const FileSystemError& error) {
        if (isNotFound(error)) {
            return countVanished(relativePath, expected, removal);
        }
        throw;
    }
    if (current.device != removal.volume || !current.isUnchangedForRemoval(expected)) {
        removal.stats.keptUnreviewed += 1;
        return Outcome::kept;
    }
    if (current.fileType == FileType::directory) {
        return removeFolder(folderFd, name, displayPath, relativePath, current, removal);
    }
    if (::unlinkat(folderFd, name.c_str(), 0) == 0) {
        removal.stats.filesRemoved += 1;
        if (current.fileType == FileType::regular && current.linkCount <= 1) {
            removal.stats.bytesRemoved += current.allocated;
        }
        return Outcome::removed;
    }
    if (errno == ENOENT) {
        removal.stats.alreadyGone += 1;
        return Outcome::gone;
    }
    throw FileSystemError::fromErrno(errno, displayPath);
}

// The normal form of an item's path; "/" and refused paths are no item.
SafePath itemPath(const std::string& path) {
    const SafePath item = SafePath::validating(path);
    if (!item.parent()) {
        throw FileSystemError::invalidPath(path);
    }
    return item;
}

}  // namespace

RemovalStats removePermanently(const std::string& path, const FileIdentity& expected, const std::optional<Manifest>& manifest,
                               const std::string& trustedRoot) {
    const SafePath item = itemPath(path);
    const std::string name = item.lastComponent();
    const FileDescriptor parent = openFolderChain(item.parent()->path, trustedRoot);

    const FileIdentity current = FileIdentity::fstatat(parent.get(), name, item.path);
    if (!expected.matches(current)) {
        throw FileSystemError::identityMismatch(item.path);
    }
    if (current.fileType == FileType::directory && !manifest) {
        throw FileSystemError::identityMismatch(item.path);
    }
    const FileIdentity* reviewedTop = nullptr;
    if (manifest) {
        if (const auto top = manifest->find(""); top != manifest->end()) {
            reviewedTop = &top->second;
        }
    }
    if (reviewedTop != nullptr && !current.isUnchangedForRemoval(*reviewedTop)) {
        throw FileSystemError::identityMismatch(item.path);
    }

    Removal removal{manifest ? &*manifest : nullptr, current.device, {}};
    try {
        removeTree(parent.get(), name, item.path, "", reviewedTop != nullptr ? *reviewedTop : current, removal);
        return removal.stats;
    } catch (...) {
        FileSystemError error = FileSystemError::posix(item.path, EIO);
        try {
            throw;
        } catch (const FileSystemError& thrown) {
            error = thrown;
        } catch (...) {
            // Anything but a file-system error is reported as an input/output error of the item.
        }
        const RemovalStats& stats = removal.stats;
        if (stats.entriesRemoved() == 0) {
            throw error;
        }
        const std::int64_t listed = manifest ? static_cast<std::int64_t>(manifest->size()) : 1;
        const std::int64_t left = stats.keptNew + std::max<std::int64_t>(1, listed - stats.entriesRemoved() - stats.alreadyGone);
        throw PartialRemovalError(stats, left, error);
    }
}

std::string moveToTrash(const std::string& path, const FileIdentity& expected, const std::string& trustedRoot,
                        const TrashOwner& owner) {
    const SafePath item = itemPath(path);
    const std::string name = item.lastComponent();
    const FileDescriptor parent = openFolderChain(item.parent()->path, trustedRoot);
    if (!expected.matches(FileIdentity::fstatat(parent.get(), name, item.path))) {
        throw FileSystemError::identityMismatch(item.path);
    }
    const TrashFolder trash = TrashFolder::open(item.parent()->path, expected.device, owner);
    return trash.moveIn(parent.get(), name, item.path, expected);
}

}  // namespace qm::SafeRemover
