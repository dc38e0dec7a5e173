#include "core/removal/RemovalRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/SafePath.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/FullRecordsVolumeTestHook.h"

namespace qm {

namespace {

// The file: this tag, the place's four texts, the parent's device, inode and file system id as one
// text and the staging folder's inode as 16 hex digits (0 until the folder is made), then the note
// of the entries at hand: its length as 16 hex digits (0 before the first), the name of the item
// in the parent they are of and three texts of each. Texts end with a NUL, which no path or name
// holds. A record of the third form names no item in its note: its entries are of the place's
// item; one of the second form has the parent's device and inode alone; one of the first form no
// parent identity.
constexpr std::string_view tag = "quillmoor removal record 4";
constexpr std::string_view thirdTag = "quillmoor removal record 3";
constexpr std::string_view secondTag = "quillmoor removal record 2";
constexpr std::string_view firstTag = "quillmoor removal record 1";
constexpr int currentForm = 4;
constexpr std::size_t lengthDigits = 16;
// Room allocated for every record when it is made, enough for the longest place and note, so
// that a full volume refuses no note; and the spare record kept allocated ahead in the records
// folder (no record's name), taken when the volume has no room left to make one.
constexpr off_t recordRoom = 16 * 1024;
constexpr const char* spareName = "spare";
// The file of the record discarded last while the spare is there, named so and taken by the next
// record: written over in place, its sync writes the header alone, with no new file to commit.
constexpr const char* reusedName = "reused";
// A record is a few kilobytes; a bigger file is no record of ours.
constexpr std::size_t largestRecord = 1024 * 1024;

std::mutex folderMutex;
std::string recordsFolder;

void appendNumber(std::string& text, auto value) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// As printf's %a writes it ("0x1.8p+3"), which strtod reads back exactly.
void appendHexFloat(std::string& text, double value) {
    if (std::signbit(value)) text += '-';
    value = std::fabs(value);
    if (std::isfinite(value)) text += "0x";
    char digits[32];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::hex).ptr);
}

// Written for every entry a note names, so made without printf: its %a was a tenth of a
// removal's time on tmpfs.
void appendIdentityText(std::string& text, const FileIdentity& identity) {
    appendNumber(text, identity.device);
    text += ' ';
    appendNumber(text, identity.inode);
    text += ' ';
    appendNumber(text, static_cast<int>(identity.fileType));
    text += ' ';
    appendNumber(text, identity.size);
    text += ' ';
    appendHexFloat(text, identity.modificationTime);
    text += ' ';
    appendNumber(text, identity.linkCount);
    text += ' ';
    if (identity.birthTime) {
        appendHexFloat(text, *identity.birthTime);
    } else {
        text += '-';
    }
}

std::optional<FileIdentity> identityOf(const std::string& text) {
    FileIdentity identity;
    const char* at = text.c_str();
    char* end = nullptr;
    identity.device = std::strtoll(at, &end, 10);
    identity.inode = std::strtoull(at = end, &end, 10);
    identity.fileType = static_cast<FileType>(std::strtol(at = end, &end, 10));
    identity.size = std::strtoull(at = end, &end, 10);
    identity.modificationTime = std::strtod(at = end, &end);
    identity.linkCount = static_cast<std::uint32_t>(std::strtoul(at = end, &end, 10));
    if (end == at) return std::nullopt;
    while (*end == ' ') ++end;
    // A birth time not read is a lone "-"; a negative one (or -0) begins with "-" too.
    if (std::string_view(end) != "-") identity.birthTime = std::strtod(end, &end);
    return identity;
}

// The NUL-ended texts of `bytes` from `from` on, at most `count`; fewer when the bytes end.
std::vector<std::string> textsOf(const std::string& bytes, std::size_t from, std::size_t count, std::size_t& after) {
    std::vector<std::string> texts;
    while (texts.size() < count) {
        const std::size_t nul = bytes.find('\0', from);
        if (nul == std::string::npos) break;
        texts.push_back(bytes.substr(from, nul - from));
        from = nul + 1;
    }
    after = from;
    return texts;
}

// A name of one entry in a folder: no path, no way up.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A path below the item: plain names joined by "/", or "" for the item itself.
bool isRelativePath(std::string_view path) {
    for (std::size_t start = 0; !path.empty();) {
        const std::size_t slash = path.find('/', start);
        if (!isPlainName(path.substr(start, slash - start))) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool isNormalPath(const std::string& path) { return SafePath::normalize(path) == path; }

// The texts of the header of a record read as `bytes`, its tag first; `after` is where the note
// starts. Empty for no record of ours.
// The form of a record by its tag, 0 for none.
int formOf(std::string_view text) {
    if (text == tag) return currentForm;
    if (text == thirdTag) return 3;
    if (text == secondTag) return 2;
    return text == firstTag ? 1 : 0;
}

std::vector<std::string> headerOf(const std::string& bytes, std::size_t& after) {
    std::vector<std::string> texts = textsOf(bytes, 0, 5, after);
    const int form = texts.empty() ? 0 : formOf(texts[0]);
    if (texts.size() != 5 || form == 0) return {};
    const std::size_t identities = form >= 3 ? 2 : form == 2 ? 1 : 0;
    for (std::string& identity : textsOf(bytes, after, identities, after)) texts.push_back(std::move(identity));
    return texts.size() == 5 + identities ? texts : std::vector<std::string>{};
}

std::string contentsOf(int fd) {
    std::string bytes;
    char buffer[8192];
    for (off_t offset = 0; bytes.size() < largestRecord;) {
        const ssize_t read = ::pread(fd, buffer, sizeof buffer, offset);
        if (read <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(read));
        offset += read;
    }
    return bytes;
}

bool writeAll(int fd, const std::string& bytes, off_t offset) {
    return ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
}

// Only this user's owner-only files are records: anything else was put there by someone else.
bool isOwnerOnlyFile(const struct stat& file) {
    return S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && (file.st_mode & 07777) == 0600;
}

// Writes `header` to the kept record file `kept` (the spare, or the one reused) and names it `name`.
// Returns it locked, or none when there is none to take (another removal holds it). A name that
// holds anything but a file as a record is made is removed instead: written over, a second link (to
// a document elsewhere) or a symbolic link would carry the record into another file. Throws
// FileSystemError EEXIST when a record `name` exists.
std::optional<FileDescriptor> takeKept(int folderFd, const char* kept, const std::string& header,
                                       const std::string& name) {
    FileDescriptor fd(::openat(folderFd, kept, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno == ELOOP) ::unlinkat(folderFd, kept, 0);
        return std::nullopt;
    }
    struct stat spare {};
    struct stat named {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &spare) != 0 ||
        ::fstatat(folderFd, kept, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != spare.st_ino) {
        return std::nullopt;
    }
    if (!isOwnerOnlyFile(spare) || spare.st_nlink != 1) {
        ::unlinkat(folderFd, kept, 0);
        return std::nullopt;
    }
    if (spare.st_blocks * 512 < recordRoom || !writeAll(fd.get(), header, 0) || ::fdatasync(fd.get()) != 0) {
        return std::nullopt;
    }
    if (::renameat2(folderFd, kept, folderFd, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw FileSystemError::posix(name, EEXIST);
        return std::nullopt;
    }
    return fd;
}

// Makes the record `name` of `header` in the records folder `folderFd` as `fd`. Returns 0 or the errno.
int makeNamed(int folderFd, const std::string& header, const std::string& name, FileDescriptor& fd) {
    // Made unnamed, locked and written, then named: a recovery never meets a record half written
    // or not yet locked. It is on disk, name and all, before the staging folder is made.
    if (FullRecordsVolumeTestHook::active()) return ENOSPC;
    fd.reset(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno;
    if (const int error = ::posix_fallocate(fd.get(), 0, std::max(recordRoom, static_cast<off_t>(header.size())));
        error != 0) {
        return error;
    }
    if (!writeAll(fd.get(), header, 0) || ::fdatasync(fd.get()) != 0) return errno;
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, unnamed.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    return 0;
}

// Makes the spare record when there is none; without room for it, none is made.
void makeSpare(const std::string& folder) {
    const FileDescriptor folderFd(::open(folder.c_str(), folderOpenFlags));
    if (!folderFd.isOpen() || ::faccessat(folderFd.get(), spareName, F_OK, AT_SYMLINK_NOFOLLOW) == 0) return;
    const FileDescriptor fd(::openat(folderFd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd.get());
    if (fd.isOpen() && ::posix_fallocate(fd.get(), 0, recordRoom) == 0 && ::fdatasync(fd.get()) == 0 &&
        ::linkat(AT_FDCWD, unnamed.c_str(), folderFd.get(), spareName, AT_SYMLINK_FOLLOW) == 0) {
        ::fsync(folderFd.get());
    }
}

// Makes `path` and any missing folder above it, each owner-only; an existing one stays as it is.
void makeOwnerOnlyFolder(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw FileSystemError::fromErrno(errno, folder);
        if (end == std::string::npos) break;
    }
    struct stat made {};
    if (::lstat(path.c_str(), &made) != 0) throw FileSystemError::fromErrno(errno, path);
    if (!S_ISDIR(made.st_mode)) throw FileSystemError::fromErrno(ENOTDIR, path);
    // One found there must be as one made here would be: this user's, owner-only.
    if (made.st_uid != ::geteuid() || (made.st_mode & 077) != 0) throw FileSystemError::accessDenied(path);
}

}  // namespace

void RemovalRecord::useFolder(std::string folder) {
    const std::lock_guard lock(folderMutex);
    recordsFolder.clear();
    if (!folder.empty()) {
        makeOwnerOnlyFolder(folder);
        makeSpare(folder);
    }
    recordsFolder = std::move(folder);
}

std::string RemovalRecord::folder() {
    const std::lock_guard lock(folderMutex);
    return recordsFolder;
}

std::optional<RemovalRecord> RemovalRecord::create(const Place& place) {
    const std::string records = folder();
    if (records.empty()) return std::nullopt;
    FileDescriptor folderFd(::open(records.c_str(), folderOpenFlags));
    if (!folderFd.isOpen()) throw FileSystemError::fromErrno(errno, records);
    std::string header(tag);
    header += '\0';
    const std::string parent = fmt::format("{} {} {}", place.parentDevice, place.parentInode, place.fileSystemId);
    const std::string staging = fmt::format("{:016x}", place.stagingInode);
    for (const std::string* text :
         {&place.parentPath, &place.trustedRoot, &place.itemName, &place.stagingName, &parent, &staging}) {
        header += *text;
        header += '\0';
    }
    const std::size_t slot = header.size();
    header += std::string(lengthDigits, '0');
    // The file the last removal kept is written over first; otherwise one is made, or the spare
    // taken on a volume too full for that.
    std::optional<FileDescriptor> fd = takeKept(folderFd.get(), reusedName, header, place.stagingName);
    if (!fd) {
        FileDescriptor made;
        int error = makeNamed(folderFd.get(), header, place.stagingName, made);
        if (error == ENOSPC || error == EDQUOT) {
            fd = takeKept(folderFd.get(), spareName, header, place.stagingName);
            if (fd) error = 0;
        } else if (error == 0) {
            fd = std::move(made);
        }
        if (error != 0) throw FileSystemError::fromErrno(error, records);
    }
    ::fsync(folderFd.get());
    return RemovalRecord(std::move(folderFd), std::move(*fd), place.stagingName, slot, currentForm, place.itemName);
}

bool RemovalRecord::sharesVolumeWith(int folderFd) {
    if (FullRecordsVolumeTestHook::active()) return false;
    const std::string records = folder();
    struct stat recordsStatus {};
    struct stat other {};
    return !records.empty() && ::stat(records.c_str(), &recordsStatus) == 0 && ::fstat(folderFd, &other) == 0 &&
           recordsStatus.st_dev == other.st_dev;
}

std::optional<RemovalRecord> RemovalRecord::claim(int recordsFd, const std::string& name) {
    FileDescriptor fd(::openat(recordsFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // A record discarded between the open and the lock is done with.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd.get(), &locked) != 0 || ::fstatat(recordsFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
        return std::nullopt;
    }
    if (!isOwnerOnlyFile(locked)) return std::nullopt;
    FileDescriptor folderFd(::fcntl(recordsFd, F_DUPFD_CLOEXEC, 0));
    if (!folderFd.isOpen()) return std::nullopt;
    const std::string bytes = contentsOf(fd.get());
    std::size_t slot = 0;
    const std::vector<std::string> header = headerOf(bytes, slot);
    return header.empty() ? RemovalRecord(std::move(folderFd), std::move(fd), name, slot, 0, {})
                          : RemovalRecord(std::move(folderFd), std::move(fd), name, slot, formOf(header[0]), header[3]);
}

bool RemovalRecord::isUnusable(int recordsFd, const std::string& name) {
    struct stat entry {};
    return ::fstatat(recordsFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && !isOwnerOnlyFile(entry);
}

std::optional<RemovalRecord::Place> RemovalRecord::placeIn(int recordsFd, const std::string& name) {
    FileDescriptor fd(::openat(recordsFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat file {};
    if (!fd.isOpen() || ::fstat(fd.get(), &file) != 0 || !isOwnerOnlyFile(file)) return std::nullopt;
    return RemovalRecord(FileDescriptor(), std::move(fd), name, 0, 0, {}).place();
}

int RemovalRecord::noteStagingFolder(std::uint64_t inode) {
    // The digits end right before the note's slot, with their NUL.
    const std::string digits = fmt::format("{:016x}", inode);
    return writeAll(fd_.get(), digits, static_cast<off_t>(slot_ - lengthDigits - 1)) ? 0 : errno;
}

namespace {

void appendNotePayload(std::string& payload, const RemovalRecord::Entry& entry) {
    payload += entry.staged;
    payload += '\0';
    payload += entry.relativePath;
    payload += '\0';
    appendIdentityText(payload, entry.reviewed);
    payload += '\0';
}

}  // namespace

RemovalRecord::Note::Note(const std::string& itemName) : payload_(itemName) { payload_ += '\0'; }

bool RemovalRecord::Note::add(const Entry& entry, std::size_t room) {
    const std::size_t before = payload_.size();
    appendNotePayload(payload_, entry);
    if (std::exchange(empty_, false) || payload_.size() <= room) return true;
    payload_.resize(before);
    return false;
}

std::size_t RemovalRecord::noteRoom() const {
    constexpr std::size_t page = 4096;
    return slot_ + lengthDigits < page ? page - slot_ - lengthDigits : 0;
}

int RemovalRecord::note(const Note& note) {
    const std::string text = fmt::format("{:016x}", note.payload_.size()) + note.payload_;
    return writeAll(fd_.get(), text, static_cast<off_t>(slot_)) ? 0 : errno;
}

int RemovalRecord::note(const std::vector<Entry>& entries) {
    Note all(itemName_);
    for (const Entry& entry : entries) all.add(entry, std::numeric_limits<std::size_t>::max());
    return note(all);
}

void RemovalRecord::discard() {
    // Kept as the spare when there is none: its room is what a full volume cannot give; otherwise
    // for the next record to be written over.
    if (::renameat2(folderFd_.get(), name_.c_str(), folderFd_.get(), spareName, RENAME_NOREPLACE) != 0 &&
        ::renameat2(folderFd_.get(), name_.c_str(), folderFd_.get(), reusedName, RENAME_NOREPLACE) != 0) {
        ::unlinkat(folderFd_.get(), name_.c_str(), 0);
    }
    fd_.reset();
}

std::optional<RemovalRecord::Place> RemovalRecord::place() const {
    std::size_t after = 0;
    const std::vector<std::string> texts = headerOf(contentsOf(fd_.get()), after);
    if (texts.empty()) return std::nullopt;
    Place place{texts[1], texts[2], texts[3], texts[4]};
    // What a removal of this process writes: a normal parent and root, the item's plain name and
    // a staging folder named as the record is.
    if (!isNormalPath(place.parentPath) || !isNormalPath(place.trustedRoot) || !isPlainName(place.itemName) ||
        !isStagingFolderName(place.stagingName) || place.stagingName != name_) {
        return std::nullopt;
    }
    if (texts.size() == 6 &&
        std::sscanf(texts[5].c_str(), "%" SCNu64 " %" SCNu64, &place.parentDevice, &place.parentInode) != 2) {
        return std::nullopt;
    }
    if (texts.size() == 7 &&
        (std::sscanf(texts[5].c_str(), "%" SCNu64 " %" SCNu64 " %" SCNu64, &place.parentDevice, &place.parentInode,
                     &place.fileSystemId) != 3 ||
         texts[6].size() != lengthDigits || std::sscanf(texts[6].c_str(), "%16" SCNx64, &place.stagingInode) != 1)) {
        return std::nullopt;
    }
    return place;
}

bool RemovalRecord::hasNote() const {
    char digits[lengthDigits] = {};
    return ::pread(fd_.get(), digits, lengthDigits, static_cast<off_t>(slot_)) == lengthDigits &&
           std::string_view(digits, lengthDigits) != std::string(lengthDigits, '0');
}

std::optional<RemovalRecord::Noted> RemovalRecord::noted() const {
    const std::string bytes = contentsOf(fd_.get());
    if (form_ == 0 || bytes.size() < slot_ + lengthDigits) return std::nullopt;
    const std::size_t length = std::strtoull(bytes.substr(slot_, lengthDigits).c_str(), nullptr, 16);
    const std::size_t end = slot_ + lengthDigits + length;
    if (length == 0 || bytes.size() < end) return std::nullopt;
    const std::string note = bytes.substr(0, end);
    std::size_t at = slot_ + lengthDigits;
    Noted noted{itemName_, {}};
    if (form_ >= currentForm) {
        std::vector<std::string> item = textsOf(note, at, 1, at);
        if (item.size() != 1 || !isPlainName(item.front())) return std::nullopt;
        noted.item = std::move(item.front());
    }
    while (at < end) {
        const std::vector<std::string> texts = textsOf(note, at, 3, at);
        if (texts.size() != 3 || !isPlainName(texts[0]) || !isRelativePath(texts[1])) return std::nullopt;
        const std::optional<FileIdentity> reviewed = identityOf(texts[2]);
        if (!reviewed) return std::nullopt;
        noted.entries.push_back(Entry{texts[0], texts[1], *reviewed});
    }
    if (noted.entries.empty()) return std::nullopt;
    return noted;
}

std::optional<std::vector<RemovalRecord::Entry>> RemovalRecord::entries() const {
    std::optional<Noted> read = noted();
    if (!read) return std::nullopt;
    return std::move(read->entries);
}

std::optional<std::string> RemovalRecord::notedItem() const {
    std::optional<Noted> read = noted();
    if (!read) return std::nullopt;
    return std::move(read->item);
}

}  // namespace qm
