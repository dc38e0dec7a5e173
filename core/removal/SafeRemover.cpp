#include "core/removal/SafeRemover.h"

#include <cerrno>

#include <algorithm>
#include <optional>

#include "core/base/FileDescriptor.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/SafePath.h"
#include "core/removal/KeptEntryCount.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/RemovalRecovery.h"
#include "core/removal/RemovalStaging.h"
#include "core/removal/ReviewedTruncation.h"
#include "core/removal/TrashFolder.h"
#include "core/removal/TreeRemoval.h"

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

// The reviewed entries of the item, as counted for what a stopped removal left.
std::int64_t listedEntries(const std::optional<Manifest>& manifest) {
    return manifest ? static_cast<std::int64_t>(manifest->size()) : 1;
}

// Makes the staging folder in the item's parent. On a volume too full for it, reviewed files are
// emptied in place one at a time, each through a descriptor checked against the review, until it
// can be made; files that programs hold open or mapped are never emptied. When it still cannot be,
// the emptied files are said as such: their data is gone.
void makeStaging(std::optional<RemovalStaging>& staging, ReviewedTruncation& truncation, int parentFd,
                 const std::string& parentPath, const std::string& trustedRoot, const std::string& itemName,
                 const std::string& itemPath, std::int64_t listed) {
    try {
        staging.emplace(parentFd, parentPath, trustedRoot, itemName, [&] { return truncation.emptyNext(); });
    } catch (const FileSystemError& thrown) {
        // Files left whole because programs use them are said to be why there is no room.
        const FileSystemError error = thrown.isVolumeFull() && truncation.keptInUse() > 0
                                          ? FileSystemError::volumeFullFilesInUse(itemPath, truncation.keptInUse())
                                          : thrown;
        if (truncation.emptied().empty()) throw error;
        RemovalStats stats;
        for (const auto& [relative, emptied] : truncation.emptied()) {
            ++stats.filesRemoved;
            stats.bytesRemoved += emptied.allocated;
        }
        throw PartialRemovalError(stats, listed, error);
    }
}

}  // namespace

RemovalStats removePermanently(const std::string& path, const FileIdentity& expected,
                               const std::optional<Manifest>& manifest, const std::string& trustedRoot,
                               RemovedLinks* unlinked, RemovalSession* session) {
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
    if (current.fileType == FileType::directory && !manifest) {
        throw FileSystemError::identityMismatch(item.path);
    }
    const FileIdentity* reviewedTop = nullptr;
    if (manifest) {
        if (const auto reviewed = manifest->find(""); reviewed != manifest->end()) {
            reviewedTop = &reviewed->second;
        }
    }
    if (reviewedTop != nullptr && !current.isUnchangedForRemoval(*reviewedTop)) {
        throw FileSystemError::identityMismatch(item.path);
    }

    // A removal here that stopped half-way is finished or undone before another one starts.
    RemovalRecovery::recoverIn(parentPath);
    RemovalRecovery::reportUnrecordedIn(parent.get(), parentPath);
    const FileIdentity& reviewed = reviewedTop != nullptr ? *reviewedTop : current;
    const Manifest* const reviewedTree = manifest ? &*manifest : nullptr;
    ReviewedTruncation truncation(parent.get(), name, top, reviewed, reviewedTree);
    // Without a session the item's staging folder is its own, and goes with this call.
    RemovalSession own;
    RemovalSession& removals = session != nullptr ? *session : own;
    removals.closeWithin(item.path);
    RemovalStaging& staging =
        removals.stagingFor(parent.get(), parentPath, trustedRoot, name, [&](int keptParent, auto& made) {
            makeStaging(made, truncation, keptParent, parentPath, trustedRoot, name, item.path,
                        listedEntries(manifest));
        });
    TreeRemoval removal(reviewedTree, top, staging, item.path, parentPath, truncation.emptied(), unlinked);
    try {
        removal.run(parent.get(), name, reviewed);
        removals.finishItem(staging, false);
        RemovalStats stats = removal.stats();
        // What was made inside while the removal ran is counted as what is left, not as it was met.
        if (stats.keptUnreviewed > 0 && manifest && current.fileType == FileType::directory) {
            stats.keptUnreviewed = std::max(stats.keptUnreviewed, countKeptEntries(parent.get(), name, top, *manifest));
        }
        return stats;
    } catch (...) {
        removals.finishItem(staging, true);
        FileSystemError error = FileSystemError::posix(item.path, EIO);
        try {
            throw;
        } catch (const FileSystemError& thrown) {
            error = thrown;
        } catch (...) {
            // Anything but a file-system error is reported as an input/output error of the item.
        }
        const RemovalStats& stats = removal.stats();
        if (stats.entriesRemoved() == 0) {
            throw error;
        }
        const std::int64_t left =
            stats.keptNew +
            std::max<std::int64_t>(1, listedEntries(manifest) - stats.entriesRemoved() - stats.alreadyGone);
        throw PartialRemovalError(stats, left, error);
    }
}

std::string moveToTrash(const std::string& path, const FileIdentity& expected, const std::string& trustedRoot,
                        const TrashOwner& owner) {
    const SafePath item = itemPath(path);
    const std::string name = item.lastComponent();
    const FileDescriptor parent = openFolderChain(item.parent()->path, trustedRoot);
    if (!expected.matches(fstatatIdentity(parent.get(), name, item.path))) {
        throw FileSystemError::identityMismatch(item.path);
    }
    // A full volume leaves no room to make a missing Trash folder or to add a name to it: said as
    // such, since the system's text would name a Trash folder that may not exist.
    try {
        const TrashFolder trash = TrashFolder::open(item.parent()->path, expected.device, owner);
        return trash.moveIn(parent.get(), name, item.path, expected);
    } catch (const FileSystemError& error) {
        if (error.isVolumeFull()) throw FileSystemError::volumeFullForTrash(item.path);
        throw;
    }
}

}  // namespace qm::SafeRemover
