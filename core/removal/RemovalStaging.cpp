/*
 * Makes an owner-only folder beside the item being removed and renames entries into it under fresh
 * names, to be examined and removed there. The constructor makes the record first, then the
 * folder. moveIn notes an entry, renames it in and reads its status, leaving its name in arrived_,
 * on which removeArrived, listArrived, moveBack and pathOf act until the next moveIn. Names noted
 * ahead wait in noted_ and are used in order. The destructor removes the folder if it is empty,
 * then discards the record.
 */
#include "core/removal/RemovalStaging.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <variant>

#include <fmt/format.h>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FileSystemId.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/NumberedName.h"

namespace qm {

namespace {

constexpr int mostNameAttempts = 100;

// The number is padded to 16 hex digits: 255 gives the prefix followed by 00000000000000ff.
std::string freshName() {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) {
        random = static_cast<std::uint64_t>(::getpid());
    }
    return fmt::format("{}{:016x}", stagingFolderPrefix, random);
}

// The name of the move numbered `move` in the staging folder.
std::string stagedName(std::uint64_t move) {
    // Sixteen hex digits hold any 64-bit number, so to_chars cannot run out of room; move 26
    // becomes "1a".
    char digits[16];
    return {digits, std::to_chars(digits, digits + sizeof digits, move, 16).ptr};
}

}  // namespace

// `parentFd` is borrowed: it must stay open as long as this object, whose destructor still removes
// the folder through it.
RemovalStaging::RemovalStaging(int parentFd, const std::string& parentPath, const std::string& trustedRoot,
                               const std::string& itemName, const std::function<bool()>& makeRoom)
    : parentFd_(parentFd), itemName_(itemName) {
    struct stat parent {};
    if (::fstat(parentFd_, &parent) != 0) throw FileSystemError::fromErrno(errno, parentPath);
    const std::uint64_t fileSystemId = fileSystemIdOf(parentFd_);
    for (int attempt = 0; attempt < mostNameAttempts && !fd_.isOpen(); ++attempt) {
        name_ = freshName();
        // The record comes first: a kill between the two steps leaves a record without a folder,
        // which recovery can discard, not a folder that no record names.
        if (!makeRecord({parentPath, trustedRoot, itemName, name_, parent.st_dev, parent.st_ino, fileSystemId},
                        makeRoom)) {
            continue;
        }
        if (const int error = makeFolder(makeRoom); error != 0) {
            // On EEXIST the folder of that name is not ours, so no record of this removal may go
            // on naming it.
            if (record_) record_->discard();
            if (error == EEXIST) continue;
            throw FileSystemError::fromErrno(error, parentPath);
        }
        fd_.reset(::openat(parentFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd_.isOpen()) {
            // Kept before the clean-up can change errno. A constructor that throws runs no
            // destructor, so folder and record are undone here.
            const int error = errno;
            ::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR);
            if (record_) record_->discard();
            throw FileSystemError::fromErrno(error, parentPath);
        }
        // What knows the folder should its volume come back under another device number.
        struct stat made {};
        if (record_ && ::fstat(fd_.get(), &made) == 0) record_->noteStagingFolder(made.st_ino);
    }
    // Reached with no open folder only when every attempt met a name already taken.
    if (!fd_.isOpen()) throw FileSystemError::fromErrno(EEXIST, parentPath);
}

// Returns false when the name is taken, so that the caller picks another; true also when no
// records folder is set, with record_ then empty. A full volume is tried again for as long as
// `makeRoom` returns true.
bool RemovalStaging::makeRecord(const RemovalRecord::Place& place, const std::function<bool()>& makeRoom) {
    for (;;) {
        try {
            record_ = RemovalRecord::create(place);
            return true;
        } catch (const FileSystemError& error) {
            if (error == FileSystemError::posix(error.path(), EEXIST)) return false;
            if (!error.isVolumeFull()) throw;
            // A records folder on another volume is said to be full itself: the item's has room.
            if (!RemovalRecord::sharesVolumeWith(parentFd_)) throw;
            // The user knows the item, not the records folder: a full volume is said of the item's.
            if (!makeRoom()) {
                throw FileSystemError::posix(place.parentPath, std::get<FileSystemError::Posix>(error.value()).code);
            }
        }
    }
}

int RemovalStaging::makeFolder(const std::function<bool()>& makeRoom) const {
    for (;;) {
        // Recovery acts only on a staging folder without group or other permissions, hence 0700.
        if (::mkdirat(parentFd_, name_.c_str(), 0700) == 0) return 0;
        const int error = errno;
        if ((error != ENOSPC && error != EDQUOT) || !makeRoom()) return error;
    }
}

RemovalStaging::~RemovalStaging() {
    // Only an empty folder goes; one still holding an entry that could not be put back stays.
    struct stat opened {};
    struct stat named {};
    // unlinkat goes by name, so the name must still lead to the folder held open. It fails on a
    // folder that is not empty, and the record then stays for recovery.
    if (::fstat(fd_.get(), &opened) == 0 && ::fstatat(parentFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
        ::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR) == 0 && record_) {
        record_->discard();
    }
}

// Paths are relative to the item, so a name noted for "a/b" of the last item could pass for "a/b"
// of this one. moves_ runs on, as the folder is shared.
void RemovalStaging::beginItem(const std::string& itemName) {
    itemName_ = itemName;
    noted_.clear();
    nextNoted_ = 0;
}

// Searches forward only: with b, c and d noted, asking for c passes over b for good, and b is
// noted afresh if it comes later. A changed identity gets no name, since recovery would compare
// the entry with the outdated one.
std::optional<std::string> RemovalStaging::notedName(const std::string& relativePath, const FileIdentity& reviewed) {
    for (std::size_t index = nextNoted_; index < noted_.size(); ++index) {
        if (noted_[index].relativePath != relativePath) continue;
        if (noted_[index].reviewed != reviewed) return std::nullopt;
        nextNoted_ = index + 1;
        return noted_[index].staged;
    }
    return std::nullopt;
}

int RemovalStaging::noteAhead(const std::string& relativePath, const FileIdentity& reviewed, const Upcoming& upcoming) {
    std::vector<RemovalRecord::Entry> entries{{stagedName(moves_++), relativePath, reviewed}};
    const std::size_t room = record_->noteRoom();
    RemovalRecord::Note note(itemName_);
    note.add(entries.front(), room);
    if (upcoming) {
        upcoming([&](const std::string& later, const FileIdentity& laterReviewed) {
            // The number is taken only once the entry fits: if the first entry is 5 and two more
            // fit, they become 6 and 7, and a refused one leaves 8 free.
            RemovalRecord::Entry entry{stagedName(moves_), later, laterReviewed};
            if (!note.add(entry, room)) return false;
            ++moves_;
            entries.push_back(std::move(entry));
            return true;
        });
    }
    if (const int error = record_->note(note); error != 0) {
        // The earlier note may be partly overwritten, so names from it can no longer be relied on.
        noted_.clear();
        return error;
    }
    arrived_ = entries.front().staged;
    noted_.assign(std::make_move_iterator(entries.begin() + 1), std::make_move_iterator(entries.end()));
    nextNoted_ = 0;
    return 0;
}

int RemovalStaging::moveIn(int folderFd, const std::string& name, const std::string& relativePath,
                           const FileIdentity& reviewed, EntryStatus& arrived, const Upcoming& upcoming) {
    for (;;) {
        if (!record_) {
            arrived_ = stagedName(moves_++);
        } else if (auto noted = notedName(relativePath, reviewed)) {
            arrived_ = std::move(*noted);
        } else if (const int error = noteAhead(relativePath, reviewed, upcoming); error != 0) {
            return error;
        }
        // A plain rename would silently replace an entry already staged under this name.
        if (::renameat2(folderFd, name.c_str(), fd_.get(), arrived_.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno != EEXIST) return errno;
        noted_.clear();  // the next try is noted afresh, under a new name
    }
    // Read after the move, so the status is that of what really arrived, whatever stood at `name`
    // before. If it cannot be read, the entry goes back.
    if (const int error = EntryStatus::read(fd_.get(), arrived_.c_str(), arrived); error != 0) {
        moveBack(folderFd, name);
        return error;
    }
    return 0;
}

int RemovalStaging::removeArrived(int flags) { return ::unlinkat(fd_.get(), arrived_.c_str(), flags) == 0 ? 0 : errno; }

int RemovalStaging::listArrived(std::vector<std::string>& names) const {
    const FileDescriptor folder(::openat(fd_.get(), arrived_.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return errno;
    return DirectoryStream::readNamesOf(folder.get(), names);
}

// Returns the name the entry got, which may differ from `name` when that is taken. On failure
// holdsLeftEntry_ stays set, and RemovalSession::finishItem then closes this folder instead of
// reusing it.
std::string RemovalStaging::moveBack(int folderFd, const std::string& name) {
    std::string placed;
    if (moveUnderFreeName(fd_.get(), arrived_, folderFd, name, placed) == 0) return placed;
    holdsLeftEntry_ = true;
    return {};
}

std::string RemovalStaging::pathOf(const std::string& parentPath) const {
    return (parentPath == "/" ? "" : parentPath) + "/" + name_ + "/" + arrived_;
}

}  // namespace qm
