#include "core/removal/RemovalRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <variant>

#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/base/Utf8Text.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FileSystemId.h"
#include "core/fs/FolderChain.h"
#include "core/fs/SafePath.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/NumberedName.h"
#include "core/removal/RemovalRecord.h"

namespace qm::RemovalRecovery {

namespace {

std::mutex outcomesMutex;
std::vector<RecoveredEntry> outcomes;
std::vector<std::string> left;
std::unordered_set<std::string> toldLeft;    // each is told once by this process
std::unordered_set<std::string> lookedInto;  // parents of removals looked into for staging folders

// What was done goes into reports and the journal, UTF-8 JSON: an entry named in other bytes is
// told of with U+FFFD in their place. The record, which acts, keeps its bytes exactly.
void report(RecoveredEntry entry) {
    entry.path = utf8Repaired(entry.path);
    entry.placedAt = utf8Repaired(entry.placedAt);
    const std::lock_guard lock(outcomesMutex);
    outcomes.push_back(std::move(entry));
}

std::string joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// Tells once where a removal that stopped left what recovery leaves as it is, in UTF-8 as reports are.
void tellLeft(const std::string& path) {
    const std::lock_guard lock(outcomesMutex);
    if (toldLeft.insert(path).second) left.push_back(utf8Repaired(path));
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

// Moves entry `name` of the staging folder back to `relative` inside the item `itemName` of the
// parent, or as far down as the folders on the way still exist, never replacing anything. Returns
// where it went, or empty when it could not be moved.
std::string putBack(const RemovalRecord::Place& place, const std::string& itemName, int parentFd, int stagingFd,
                    const std::string& name, const std::string& relative) {
    std::vector<std::string> components{itemName};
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

// Tells once of each staging folder in the open folder `parentFd` that no record of `recordsFd`
// names: a removal left it, and nothing else points at what it holds. A record names it only when
// it reads and names this parent: a file of the folder's name that cannot be, or names another
// parent, is no record of it.
void reportUnrecorded(int parentFd, const std::string& parentPath, int recordsFd) {
    std::vector<std::string> names;
    if (DirectoryStream::readNamesOf(parentFd, names) != 0) return;
    for (const std::string& name : names) {
        if (!isStagingFolderName(name)) continue;
        const std::optional<RemovalRecord::Place> recorded = RemovalRecord::placeIn(recordsFd, name);
        if (!recorded || recorded->parentPath != parentPath) tellLeft(joined(parentPath, name));
    }
}

// Whether the open folder `parentFd` is the parent the record's staging folder was made in: the
// folder of that inode on the same volume, known by its device number or, since a volume may come
// back under another one (a loop image, a USB drive, btrfs), by its file system's id or by the
// staging folder found in it as it was made. A record that does not know (made by the first form)
// is taken at its word.
bool isRecordedParent(int parentFd, const RemovalRecord::Place& place) {
    if (place.parentDevice == 0 && place.parentInode == 0) return true;
    struct stat parent {};
    if (::fstat(parentFd, &parent) != 0 || parent.st_ino != place.parentInode) return false;
    if (parent.st_dev == place.parentDevice) return true;
    if (place.fileSystemId != 0 && fileSystemIdOf(parentFd) == place.fileSystemId) return true;
    struct stat staging {};
    return place.stagingInode != 0 &&
           ::fstatat(parentFd, place.stagingName.c_str(), &staging, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(staging.st_mode) && staging.st_ino == place.stagingInode && staging.st_uid == ::geteuid() &&
           (staging.st_mode & 077) == 0;
}

// A record is discarded only once its staging folder is gone for certain: emptied and removed
// here, or missing from the very folder it was made in. A record that cannot be read, whose
// parent cannot be reached (its volume away, a folder on the way renamed) or is another folder
// now, is kept and tried again at later starts; where its removal left what it held is told,
// the staging folder's place, or the record itself when that cannot be read.
void recoverRecord(int recordsFd, const std::string& recordsPath, const std::string& recordName,
                   const std::optional<std::string>& onlyParent) {
    std::optional<RemovalRecord> record = RemovalRecord::claim(recordsFd, recordName);
    if (!record) {
        if (RemovalRecord::isUnusable(recordsFd, recordName)) tellLeft(joined(recordsPath, recordName));
        return;
    }
    const std::optional<RemovalRecord::Place> place = record->place();
    if (!place) {
        tellLeft(joined(recordsPath, recordName));
        return;
    }
    if (onlyParent && place->parentPath != *onlyParent) return;
    const std::string stagingPath = joined(place->parentPath, place->stagingName);
    FileDescriptor parent;
    try {
        parent = openFolderChain(place->parentPath, place->trustedRoot);
    } catch (const FileSystemError&) {
        tellLeft(stagingPath);
        return;
    }
    if (!isRecordedParent(parent.get(), *place)) {
        tellLeft(stagingPath);
        return;
    }
    const FileDescriptor staging(::openat(parent.get(), place->stagingName.c_str(), folderOpenFlags));
    if (!staging.isOpen()) {
        if (errno != ENOENT) {
            tellLeft(stagingPath);
            return;
        }
        if (place->parentDevice != 0) record->discard();
        reportUnrecorded(parent.get(), place->parentPath, recordsFd);
        return;
    }
    // Made by this user, owner-only: anything else under the name is not the staging folder.
    struct stat folder {};
    std::vector<std::string> names;
    const std::optional<std::vector<RemovalRecord::Entry>> noted = record->entries();
    if (::fstat(staging.get(), &folder) != 0 || folder.st_uid != ::geteuid() || (folder.st_mode & 077) != 0 ||
        DirectoryStream::readNamesOf(staging.get(), names) != 0 ||
        (!noted && record->hasNote())) {  // a note no removal of this process wrote
        tellLeft(stagingPath);
        return;
    }
    // The entries noted are of the item the note names; what no note names is put back beside
    // that item, under its name, as the entry of a note lost to a power cut may be.
    const std::string itemName = noted ? record->notedItem().value_or(place->itemName) : place->itemName;
    const std::string itemPath = joined(place->parentPath, itemName);
    for (const std::string& name : names) {
        const RemovalRecord::Entry* entry = nullptr;
        if (noted) {
            const auto found = std::ranges::find(*noted, name, &RemovalRecord::Entry::staged);
            if (found != noted->end()) entry = &*found;
        }
        const std::string relative = entry != nullptr ? entry->relativePath : std::string();
        const std::string origin = relative.empty() ? itemPath : itemPath + "/" + relative;
        if (entry != nullptr && removeIfReviewed(staging.get(), name, entry->reviewed)) {
            report({origin, true, {}});
            continue;
        }
        const std::string placedAt = putBack(*place, itemName, parent.get(), staging.get(), name, relative);
        if (!placedAt.empty()) report({origin, false, placedAt});
    }
    struct stat named {};
    if (::fstatat(parent.get(), place->stagingName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == folder.st_ino && named.st_dev == folder.st_dev &&
        ::unlinkat(parent.get(), place->stagingName.c_str(), AT_REMOVEDIR) == 0) {
        record->discard();
    } else {
        tellLeft(stagingPath);
    }
    reportUnrecorded(parent.get(), place->parentPath, recordsFd);
}

void recoverRecords(const std::optional<std::string>& onlyParent) {
    const std::string folder = RemovalRecord::folder();
    if (folder.empty()) return;
    const FileDescriptor records(::open(folder.c_str(), folderOpenFlags));
    std::vector<std::string> names;
    if (!records.isOpen() || DirectoryStream::readNamesOf(records.get(), names) != 0) return;
    for (const std::string& name : names) {
        if (isStagingFolderName(name)) recoverRecord(records.get(), folder, name, onlyParent);
    }
}

}  // namespace

void recoverAll() { recoverRecords(std::nullopt); }

void recoverIn(const std::string& parentPath) { recoverRecords(parentPath); }

void reportUnrecordedIn(int parentFd, const std::string& parentPath) {
    // Once for each folder: staging folders this process did not leave are there from its start.
    {
        const std::lock_guard lock(outcomesMutex);
        if (!lookedInto.insert(parentPath).second) return;
    }
    const std::string folder = RemovalRecord::folder();
    const FileDescriptor records(folder.empty() ? -1 : ::open(folder.c_str(), folderOpenFlags));
    if (records.isOpen()) reportUnrecorded(parentFd, parentPath, records.get());
}

std::vector<std::string> takeLeft() {
    const std::lock_guard lock(outcomesMutex);
    return std::exchange(left, {});
}

std::vector<RecoveredEntry> takeOutcomes() {
    const std::lock_guard lock(outcomesMutex);
    return std::exchange(outcomes, {});
}

}  // namespace qm::RemovalRecovery
