/*
 * Removes a list of folders with little more than system calls, in two passes per folder. The
 * first walks the folder and maps each relative path to what was seen there; the second opens it
 * anew and empties it depth first, leaving whatever the map lacks or no longer matches. An entry
 * is unlinked only after a move into a staging folder and a comparison there. One record file and
 * one staging folder, made beside the first item, serve the whole call, and since a rename cannot
 * cross file systems, the items have to share that one.
 */
#include "RemovalFloor.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm::bench::RemovalFloor {

namespace {

// O_NOFOLLOW and O_DIRECTORY make the open fail when a link or a file has taken a folder's place,
// so neither pass is led elsewhere.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// What the checks compare of an entry.
struct Seen {
    dev_t device;
    ino_t inode;
    mode_t type;
    off_t size;
    std::int64_t modified;
    nlink_t links;
    bool operator==(const Seen&) const = default;
};

// A folder's size, time and link count are left at 0 because emptying it changes them: with two
// subfolders it may count 4 links before and 2 after, and would then never match its own walk. A
// file's time is in nanoseconds, so 1.5 s becomes 1500000000.
Seen seenOf(const struct stat& status) {
    const bool folder = S_ISDIR(status.st_mode);
    return {status.st_dev,
            status.st_ino,
            static_cast<mode_t>(status.st_mode & S_IFMT),
            folder ? 0 : status.st_size,
            folder ? 0 : status.st_mtim.tv_sec * 1'000'000'000 + status.st_mtim.tv_nsec,
            folder ? 0 : status.st_nlink};
}

// Every entry of the item by its path in it ("" the item), as the walk saw it.
using Walked = std::unordered_map<std::string, Seen>;

struct Listed {
    std::string name;
    bool isFolder;
};

// The entries of an open folder but "." and "..", with whether each is a folder as the listing
// says (the volumes timed here all say).
std::vector<Listed> listingOf(int folderFd) {
    std::vector<Listed> entries;
    // The records are read in place through a cast, so the buffer needs the alignment of their
    // 64-bit fields.
    alignas(8) char buffer[32768];
    for (;;) {
        const long read = ::syscall(SYS_getdents64, folderFd, buffer, sizeof buffer);
        if (read < 0) throw std::runtime_error("cannot list a folder");
        if (read == 0) return entries;
        for (long at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type == DT_DIR});
            // Records vary in length with their names; only d_reclen leads to the next one.
            at += entry->d_reclen;
        }
    }
}

// Both passes build their keys here, so they agree: "" and "a" give "a", then "a" and "b" give
// "a/b".
std::string pathIn(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// An entry that cannot be read is left out of the map, which later makes removeInside keep it and
// the folders above it. One descriptor stays open for each level of depth.
void walk(int folderFd, const std::string& relative, Walked& walked) {
    for (const Listed& entry : listingOf(folderFd)) {
        const std::string path = pathIn(relative, entry.name);
        struct stat status {};
        if (!entry.isFolder) {
            if (::fstatat(folderFd, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                walked.emplace(path, seenOf(status));
            continue;
        }
        const FileDescriptor inner(::openat(folderFd, entry.name.c_str(), folderFlags));
        if (!inner.isOpen() || ::fstat(inner.get(), &status) != 0) continue;
        walked.emplace(path, seenOf(status));
        walk(inner.get(), path, walked);
    }
}

// The sorted paths of every running program's executable.
std::vector<std::string> lookAtExecutables() {
    std::vector<std::string> paths;
    const FileDescriptor proc(::open("/proc", folderFlags));
    if (!proc.isOpen()) throw std::runtime_error("cannot list /proc");
    for (const Listed& entry : listingOf(proc.get())) {
        if (entry.name.find_first_not_of("0123456789") != std::string::npos) continue;
        char target[4096];
        // readlinkat adds no terminating zero, so the length bounds the text; links that cannot be
        // read are passed over.
        const ssize_t length = ::readlinkat(proc.get(), (entry.name + "/exe").c_str(), target, sizeof target);
        if (length > 0) paths.emplace_back(target, static_cast<std::size_t>(length));
    }
    std::ranges::sort(paths);
    return paths;
}

// Needs the look sorted: the first path not below "/a/b/" is the one under that folder, if there
// is one. The added slash keeps "/a/bc/x" from counting for "/a/b".
bool isRunningFrom(const std::vector<std::string>& look, const std::string& folder) {
    const auto next = std::ranges::lower_bound(look, folder + "/");
    return next != look.end() && next->starts_with(folder + "/");
}

// The staging folder of one item's removal and its record.
class Staging {
public:
    // Both descriptors are borrowed and must outlive this object. mkdirat fails on an existing
    // name, so a staging folder already there ends the run with an exception.
    Staging(int parentFd, const std::string& name, int recordFd) : parentFd_(parentFd), name_(name), record_(recordFd) {
        if (::mkdirat(parentFd_, name_.c_str(), 0700) != 0) throw std::runtime_error("cannot make staging");
        fd_.reset(::openat(parentFd_, name_.c_str(), folderFlags));
        if (!fd_.isOpen()) throw std::runtime_error("cannot open staging");
    }
    ~Staging() { ::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR); }

    // One note names the moves that a folder's entries make.
    void note(const std::string& folder) {
        if (::pwrite(record_, folder.data(), folder.size(), 512) < 0) throw std::runtime_error("cannot note");
    }

    // Moves entry `name` of `folderFd` in, and removes it when it is still as walked.
    bool take(int folderFd, const std::string& name, const Seen& walked) {
        // Sixteen hex digits hold the largest 64-bit count. The counter never goes back, so each
        // move gets a fresh name: 26 becomes "1a".
        char digits[16];
        const std::string staged(digits, std::to_chars(digits, digits + sizeof digits, moves_++, 16).ptr);
        if (::renameat2(folderFd, name.c_str(), fd_.get(), staged.c_str(), RENAME_NOREPLACE) != 0) return false;
        struct stat arrived {};
        // Compared after the move, so that what is checked is what gets unlinked. A rename alters
        // only the change time, which Seen leaves out. A mismatch goes back under its old name,
        // unless that has been taken since.
        if (::fstatat(fd_.get(), staged.c_str(), &arrived, AT_SYMLINK_NOFOLLOW) != 0 || !(seenOf(arrived) == walked)) {
            ::renameat2(fd_.get(), staged.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE);
            return false;
        }
        return ::unlinkat(fd_.get(), staged.c_str(), S_ISDIR(arrived.st_mode) ? AT_REMOVEDIR : 0) == 0;
    }

private:
    int parentFd_;
    std::string name_;
    int record_;
    FileDescriptor fd_;
    std::uint64_t moves_ = 0;
};

// Removes what the open folder at `relative` holds as walked; true when all of it went.
bool removeInside(int folderFd, const std::string& relative, const Walked& walked, Staging& staging) {
    // The listing is complete before the first removal, so removing entries cannot disturb it.
    const std::vector<Listed> entries = listingOf(folderFd);
    staging.note(relative);
    bool all = true;
    for (const Listed& entry : entries) {
        const auto seen = walked.find(pathIn(relative, entry.name));
        if (seen == walked.end()) {
            all = false;
            continue;
        }
        if (entry.isFolder) {
            FileDescriptor inner(::openat(folderFd, entry.name.c_str(), folderFlags));
            struct stat opened {};
            // The opened folder must be the one walked before anything in it is touched. If part
            // of it stays, the folder stays too, while its siblings are still tried.
            if (!inner.isOpen() || ::fstat(inner.get(), &opened) != 0 || !(seenOf(opened) == seen->second) ||
                !removeInside(inner.get(), seen->first, walked, staging)) {
                all = false;
                continue;
            }
        }
        // take stands left of && so that it runs even after an earlier entry failed.
        all = staging.take(folderFd, entry.name, seen->second) && all;
    }
    return all;
}

FileDescriptor openParent(const std::string& path) {
    open_how how{};
    how.flags = folderFlags;
    // Refuses a link in any part of the path, where O_NOFOLLOW covers only the last.
    how.resolve = RESOLVE_NO_SYMLINKS;
    return FileDescriptor(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
}

}  // namespace

int removeAll(const std::vector<std::string>& folders, const std::string& records) {
    if (folders.empty()) return 0;
    const auto look = lookAtExecutables();
    const FileDescriptor record(::open((records + "/floor-record").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!record.isOpen()) throw std::runtime_error("cannot open the record");
    // One staging folder in the folders' parent serves them all: its record is on disk before it
    // is made.
    const std::string parentPath = folders.front().substr(0, folders.front().rfind('/'));
    if (::pwrite(record.get(), parentPath.data(), parentPath.size(), 0) < 0 || ::fdatasync(record.get()) != 0) {
        throw std::runtime_error("cannot write the record");
    }
    const FileDescriptor shared = openParent(parentPath);
    if (!shared.isOpen()) throw std::runtime_error("cannot open the parent");
    Staging staging(shared.get(), ".floor-staging", record.get());
    int removed = 0;
    for (const std::string& path : folders) {
        // Paths need a slash before the name and none at the end: "/w/a" splits into "/w" and "a".
        const std::size_t slash = path.rfind('/');
        const std::string name = path.substr(slash + 1);
        const FileDescriptor parent = openParent(path.substr(0, slash));
        struct stat top {};
        if (!parent.isOpen() || ::fstatat(parent.get(), name.c_str(), &top, AT_SYMLINK_NOFOLLOW) != 0 ||
            isRunningFrom(look, path)) {
            continue;
        }
        Walked walked{{"", seenOf(top)}};
        {
            const FileDescriptor item(::openat(parent.get(), name.c_str(), folderFlags));
            struct stat opened {};
            if (!item.isOpen() || ::fstat(item.get(), &opened) != 0 || !(seenOf(opened) == seenOf(top))) continue;
            walk(item.get(), "", walked);
        }
        // Opened again for the removal, and compared with the first look, since the name may have
        // come to mean another folder during the walk.
        FileDescriptor item(::openat(parent.get(), name.c_str(), folderFlags));
        struct stat opened {};
        if (!item.isOpen() || ::fstat(item.get(), &opened) != 0 || !(seenOf(opened) == seenOf(top)) ||
            !removeInside(item.get(), "", walked, staging)) {
            continue;
        }
        // Closed before the last unlink, as an open descriptor would keep the folder's inode alive
        // past it.
        item.reset();
        removed += staging.take(parent.get(), name, seenOf(top)) ? 1 : 0;
    }
    return removed;
}

}  // namespace qm::bench::RemovalFloor
