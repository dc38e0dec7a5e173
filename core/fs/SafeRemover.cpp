/*
 * Removes one item for good or moves it to a Trash folder, once the entry on disk proves to be the
 * one the caller expected. Both ways normalise the path, open the parent through openFolderChain
 * and then work by name relative to that descriptor. removePermanently also holds the entry
 * against the manifest before TreeRemoval runs, and reports a failure midway with what was already
 * removed.
 */
#include "core/fs/SafeRemover.h"

#include <cerrno>

#include <algorithm>

#include "core/base/FileDescriptor.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PartialRemovalError.h"
#include "core/fs/RemovalStaging.h"
#include "core/fs/SafePath.h"
#include "core/fs/TrashFolder.h"
#include "core/fs/TreeRemoval.h"

namespace qm::SafeRemover {

namespace {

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
    const std::string parentPath = item.parent()->path;
    const FileDescriptor parent = openFolderChain(parentPath, trustedRoot);

    EntryStatus top;
    if (const int error = EntryStatus::read(parent.get(), name.c_str(), top); error != 0) {
        throw FileSystemError::fromErrno(error, item.path);
    }
    const FileIdentity& current = top.identity;
    if (!expected.matches(current)) {
        throw FileSystemError::identityMismatch(item.path);
    }
    // A mount's root shows another place; removing what it shows would remove that place.
    if (top.isMountRoot) {
        throw FileSystemError::crossDevice(item.path);
    }
    // A folder needs a manifest; without one the call ends here, before anything is removed.
    if (current.fileType == FileType::directory && !manifest) {
        throw FileSystemError::identityMismatch(item.path);
    }
    const FileIdentity* reviewedTop = nullptr;
    if (manifest) {
        // When the manifest has no entry under this key, reviewedTop stays null: the comparison
        // below is skipped and run gets the identity just read.
        if (const auto reviewed = manifest->find(""); reviewed != manifest->end()) {
            reviewedTop = &reviewed->second;
        }
    }
    if (reviewedTop != nullptr && !current.isUnchangedForRemoval(*reviewedTop)) {
        throw FileSystemError::identityMismatch(item.path);
    }

    // Declared before `removal`, which is handed it, so that it is destroyed after it.
    RemovalStaging staging(parent.get(), parentPath);
    TreeRemoval removal(manifest ? &*manifest : nullptr, top, staging, item.path, parentPath);
    try {
        removal.run(parent.get(), name, reviewedTop != nullptr ? *reviewedTop : current);
        return removal.stats();
    } catch (...) {
        FileSystemError error = FileSystemError::posix(item.path, EIO);
        try {
            throw;
        } catch (const FileSystemError& thrown) {
            error = thrown;
        } catch (...) {
            // Anything but a file-system error is reported as an input/output error of the item.
        }
        const RemovalStats& stats = removal.stats();
        // With no entry removed the plain error goes out; PartialRemovalError is for a run that
        // had already removed something.
        if (stats.entriesRemoved() == 0) {
            throw error;
        }
        const std::int64_t listed = manifest ? static_cast<std::int64_t>(manifest->size()) : 1;
        // The run failed, so at least 1 listed entry counts as left. With 10 listed, 6 removed, 1
        // already gone and 2 kept as new, the sum is 2 + max(1, 3) = 5.
        const std::int64_t left = stats.keptNew + std::max<std::int64_t>(1, listed - stats.entriesRemoved() - stats.alreadyGone);
        throw PartialRemovalError(stats, left, error);
    }
}

std::string moveToTrash(const std::string& path, const FileIdentity& expected, const std::string& trustedRoot,
                        const TrashOwner& owner) {
    const SafePath item = itemPath(path);
    const std::string name = item.lastComponent();
    const FileDescriptor parent = openFolderChain(item.parent()->path, trustedRoot);
    // Checked before TrashFolder::open, which may make folders, so that a mismatch leaves no new
    // ones behind. moveIn checks again around the move itself.
    if (!expected.matches(fstatatIdentity(parent.get(), name, item.path))) {
        throw FileSystemError::identityMismatch(item.path);
    }
    const TrashFolder trash = TrashFolder::open(item.parent()->path, expected.device, owner);
    return trash.moveIn(parent.get(), name, item.path, expected);
}

}  // namespace qm::SafeRemover
