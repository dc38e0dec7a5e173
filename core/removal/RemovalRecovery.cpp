#include "core/removal/RemovalRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <variant>

#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/SafePath.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/NumberedName.h"
#include "core/removal/RemovalRecord.h"

namespace qm::RemovalRecovery {

namespace {

std::mutex outcomesMutex;
std::vector<RecoveredEntry> outcomes;

void report(RecoveredEntry entry) {
    const std::lock_guard lock(outcomesMutex);
    outcomes.push_back(std::move(entry));
}

std::string joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// Removes entry `name` of the staging folder when it still is the entry reviewed (a folder only
// when empty). Nobody else reaches the folder, so what was examined is what goes.
bool removeIfReviewed(int stagingFd, const std::string& name, const FileIdentity& reviewed) {
    EntryStatus status;
    if (EntryStatus::read(stagingFd, name.c_str(), status) != 0 || !status.identity.isUnchangedForRemoval(reviewed)) {
        return false;
    }
    const int flags = status.identity.fileType == FileType::directory ? AT_REMOVEDIR : 0;
    return ::unlinkat(stagingFd, name.c_str(), flags) == 0;
}

// Moves entry `name` of the staging folder back to `relative` inside the item, or as far down as
// the folders on the way still exist, never replacing anything. Returns where it went, or empty
// when it could not be moved.
std::string putBack(const RemovalRecord::Place& place, int parentFd, int stagingFd, const std::string& name,
                    const std::string& relative) {
    std::vector<std::string> components{place.itemName};
    if (!relative.empty()) {
        for (std::string& piece : SafePath::unchecked("/" + relative).components())
            components.push_back(std::move(piece));
    }
    std::vector<FileDescriptor> opened;
    int folder = parentFd;
    std::string folderPath = place.parentPath;
    for (std::size_t index = 0; index + 1 < components.size(); ++index) {
        FileDescriptor next(::openat(folder, components[index].c_str(), folderOpenFlags));
        if (!next.isOpen()) break;
        folder = next.get();
        folderPath = joined(folderPath, components[index]);
        opened.push_back(std::move(next));
    }
    std::string placed;
    if (moveUnderFreeName(stagingFd, name, folder, components.back(), placed) != 0) return {};
    return joined(folderPath, placed);
}

void recoverRecord(int recordsFd, const std::string& recordName, const std::optional<std::string>& onlyParent) {
    std::optional<RemovalRecord> record = RemovalRecord::claim(recordsFd, recordName);
    if (!record) return;
    const std::optional<RemovalRecord::Place> place = record->place();
    if (!place) {
        record->discard();
        return;
    }
    if (onlyParent && place->parentPath != *onlyParent) return;
    FileDescriptor parent;
    try {
        parent = openFolderChain(place->parentPath, place->trustedRoot);
    } catch (const FileSystemError& error) {
        // With its parent gone, so is the staging folder; anything else may pass and is tried again.
        if (std::holds_alternative<FileSystemError::NotFound>(error.value())) record->discard();
        return;
    }
    const FileDescriptor staging(::openat(parent.get(), place->stagingName.c_str(), folderOpenFlags));
    if (!staging.isOpen()) {
        if (errno == ENOENT) record->discard();
        return;
    }
    // Made by this user, owner-only: anything else under the name is not the staging folder.
    struct stat folder {};
    if (::fstat(staging.get(), &folder) != 0 || folder.st_uid != ::geteuid() || (folder.st_mode & 077) != 0) return;

    std::vector<std::string> names;
    if (DirectoryStream::readNamesOf(staging.get(), names) != 0) return;
    const std::optional<RemovalRecord::Entry> noted = record->entry();
    const std::string itemPath = joined(place->parentPath, place->itemName);
    for (const std::string& name : names) {
        const bool isNoted = noted && noted->staged == name;
        const std::string relative = isNoted ? noted->relativePath : std::string();
        const std::string origin = relative.empty() ? itemPath : itemPath + "/" + relative;
        if (isNoted && removeIfReviewed(staging.get(), name, noted->reviewed)) {
            report({origin, true, {}});
            continue;
        }
        const std::string placedAt = putBack(*place, parent.get(), staging.get(), name, relative);
        if (!placedAt.empty()) report({origin, false, placedAt});
    }
    struct stat named {};
    if (::fstatat(parent.get(), place->stagingName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == folder.st_ino && named.st_dev == folder.st_dev &&
        ::unlinkat(parent.get(), place->stagingName.c_str(), AT_REMOVEDIR) == 0) {
        record->discard();
    }
}

void recoverRecords(const std::optional<std::string>& onlyParent) {
    const std::string folder = RemovalRecord::folder();
    if (folder.empty()) return;
    const FileDescriptor records(::open(folder.c_str(), folderOpenFlags));
    std::vector<std::string> names;
    if (!records.isOpen() || DirectoryStream::readNamesOf(records.get(), names) != 0) return;
    for (const std::string& name : names) {
        if (isStagingFolderName(name)) recoverRecord(records.get(), name, onlyParent);
    }
}

}  // namespace

void recoverAll() { recoverRecords(std::nullopt); }

void recoverIn(const std::string& parentPath) { recoverRecords(parentPath); }

std::vector<RecoveredEntry> takeOutcomes() {
    const std::lock_guard lock(outcomesMutex);
    return std::exchange(outcomes, {});
}

}  // namespace qm::RemovalRecovery
