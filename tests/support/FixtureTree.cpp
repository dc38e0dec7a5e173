/*
 * Builds a folder tree on disk for a test and takes it down again. The constructor picks a base
 * folder and sets root_, the only state, which the other methods build on. The creating methods
 * turn their relative path into an absolute one through path(), which refuses anything that could
 * leave the root, and let makeFolders supply the parents before they make the entry. Removal works
 * through folder descriptors, level by level, so that a link put into the tree by a test cannot
 * lead it elsewhere. System calls that fail end in an exception, except in the destructor, which
 * reports a test failure.
 */
#include "support/FixtureTree.h"

#include "core/base/FileDescriptor.h"
#include "support/ErrnoError.h"
#include "support/NumberedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qm::testing {

namespace {

namespace fs = std::filesystem;

// The umask cuts down the modes given to mkdir, open and mkfifo, so each creation is followed by a
// chmod with the same constant.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// Looks at whole components, so "a..b" passes while "a/../b" is refused even though it would end
// up inside the tree. The result is the argument itself, not a copy, and must not outlive it.
const fs::path& checkedRelative(const fs::path& rel) {
    if (rel.is_absolute()) {
        throw std::invalid_argument("fixture path must be relative: " + rel.string());
    }
    for (const auto& part : rel) {
        if (part == "..") {
            throw std::invalid_argument("fixture path must stay inside the tree: " + rel.string());
        }
    }
    return rel;
}

timespec toTimespec(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(time.time_since_epoch());
    // Rounding down, not towards zero, keeps the nanoseconds between 0 and 999,999,999 for times
    // before 1970 too: -1.5 s becomes -2 s plus 500,000,000 ns, where truncation would give a
    // negative remainder that the kernel rejects.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    return timespec{static_cast<time_t>(wholeSeconds.count()), static_cast<long>((sinceEpoch - wholeSeconds).count())};
}

// Opens a new file with exactly kFileMode, or truncates an existing one; never through a link.
FileDescriptor createFile(const fs::path& path) {
    // O_EXCL tells a new file from an existing one, and only a new one has its mode set. A
    // symbolic link at the path also yields EEXIST, and the second open then fails on it because
    // of O_NOFOLLOW.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (fd.isOpen()) {
        if (::fchmod(fd.get(), kFileMode) != 0) {
            throwErrno("fchmod " + path.string());
        }
        return fd;
    }
    if (errno != EEXIST) {
        throwErrno("create " + path.string());
    }
    fd.reset(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) {
        throwErrno("open " + path.string());
    }
    return fd;
}

// One write may take fewer bytes than offered, so the loop moves on by what was taken until
// nothing is left. `path` serves the error text only.
void writeAll(int fd, const char* data, std::size_t size, const fs::path& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // The interrupted call wrote nothing, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            throwErrno("write " + path.string());
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::vector<std::string> entryNames(int folderFd, const std::string& what) {
    // The stream closes its descriptor when it is destroyed. Working on a duplicate leaves the
    // caller's folderFd open, which removeEntry still needs for removing the children.
    FileDescriptor listing(::dup(folderFd));
    if (!listing.isOpen()) {
        throwErrno("dup " + what);
    }
    DirStream stream(::fdopendir(listing.get()));
    if (!stream) {
        throwErrno("fdopendir " + what);
    }
    listing.release();  // now owned by the stream
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before every call because the work in the loop body may have changed it.
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
        errno = 0;
    }
    if (errno != 0) {
        throwErrno("readdir " + what);
    }
    return names;
}

// Removes `name` below the folder `parentFd` and, for a folder, everything in it. Each level is
// opened relative to its parent with O_NOFOLLOW, so a link is removed, never followed; folders
// are opened up first because a test may have taken their permissions away.
void removeEntry(int parentFd, const std::string& name, dev_t device, const std::string& what) {
    struct stat status {};
    if (::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that has vanished since it was listed counts as removed; the unlinkat calls
        // below treat ENOENT the same way.
        if (errno == ENOENT) {
            return;
        }
        throwErrno("lstat " + what);
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            throwErrno("unlink " + what);
        }
        return;
    }
    // Only what lies on the root's own file system is removed. The check comes before the chmod
    // and the descent, so a mounted folder is left untouched.
    if (status.st_dev != device) {
        throw std::runtime_error("refusing to remove a mounted file system at " + what);
    }
    // Listing needs read permission, and unlinking children needs write and search permission. A
    // folder left at 0500 gives 0500 after the mask, not 0700, and is changed to 0700 before it is
    // opened.
    if ((status.st_mode & S_IRWXU) != S_IRWXU &&
        ::fchmodat(parentFd, name.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
        throwErrno("chmod " + what);
    }
    const FileDescriptor folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        throwErrno("open " + what);
    }
    // The names are collected in full before the first child goes, so removal does not disturb a
    // listing in progress. Each level keeps one descriptor open during the recursion, so nesting
    // depth costs descriptors.
    for (const std::string& child : entryNames(folder.get(), what)) {
        removeEntry(folder.get(), child, device, what + "/" + child);
    }
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        throwErrno("rmdir " + what);
    }
}

// Needs a root without a trailing slash, or filename() would be empty; the canonical path in root_
// meets this. A root that is already gone is an error here, unlike a missing entry further down.
void removeTree(const fs::path& root) {
    // O_PATH suffices because the descriptor only anchors the relative calls, so the parent folder
    // need not be readable.
    const FileDescriptor parent(::open(root.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen()) {
        throwErrno("open " + root.parent_path().string());
    }
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0) {
        throwErrno("lstat " + root.string());
    }
    removeEntry(parent.get(), root.filename().string(), status.st_dev, root.string());
}

// Whether the file system of `folder` keeps user extended attributes; asks by writing one.
bool keepsUserAttributes(const fs::path& folder) {
    constexpr const char* probe = "user.quillmoor.test-probe";
    if (::setxattr(folder.c_str(), probe, "", 0, 0) != 0) {
        // Only ENOTSUP means "no"; any other error says nothing about the file system's abilities
        // and is thrown.
        if (errno == ENOTSUP) return false;
        throwErrno("setxattr " + folder.string());
    }
    ::removexattr(folder.c_str(), probe);
    return true;
}

}  // namespace

// Tries the bases in order and keeps the first folder that suits the placement. Without the
// attribute requirement the first base is taken at once. A folder that does not qualify is removed
// here, since the destructor does not run for an object whose constructor throws.
FixtureTree::FixtureTree(Placement placement) {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const fs::path temporary = tmpdir != nullptr && *tmpdir != '\0' ? fs::path(tmpdir) : fs::path("/tmp");
    std::vector<fs::path> bases{temporary};
    if (placement == Placement::keepingUserAttributes) bases.emplace_back("/var/tmp");
    for (const fs::path& base : bases) {
        const std::string folder = makeNumberedFolder(base.string(), "quillmoor-test-");
        // Canonical, so paths the code under test resolves compare equal to the fixture's own.
        root_ = fs::canonical(folder);
        // The empty path stands for the root, so root_ has to be set before this call.
        chmod({}, kFolderMode);
        if (placement == Placement::temporaryFolder || keepsUserAttributes(root_)) return;
        removeTree(root_);
    }
    throw std::runtime_error("neither " + temporary.string() + " nor /var/tmp keeps user extended attributes");
}

FixtureTree::~FixtureTree() {
    // An exception leaving a destructor would end the whole test process, so it is turned into a
    // failure of the test.
    try {
        removeTree(root_);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "could not remove the fixture tree " << root_ << ": " << error.what();
    }
}

// The empty case is separate because appending an empty path would add a trailing slash to the
// root.
fs::path FixtureTree::path(const fs::path& rel) const { return rel.empty() ? root_ : root_ / checkedRelative(rel); }

fs::path FixtureTree::file(const fs::path& rel, std::uintmax_t size,
                           std::optional<std::chrono::system_clock::time_point> mtime) {
    const fs::path target = path(rel);
    makeFolders(target.parent_path());
    const FileDescriptor fd = createFile(target);
    std::array<char, 64 * 1024> chunk{};
    chunk.fill('x');
    // Writes in pieces of at most 65,536 bytes, so large files need little memory: 150,000 bytes
    // go out as 65,536, 65,536 and 18,928. A size of 0 skips the loop and leaves an empty file.
    for (std::uintmax_t left = size; left > 0;) {
        const std::size_t count = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        writeAll(fd.get(), chunk.data(), count, target);
        left -= count;
    }
    // Has to follow the last write, which would set the modification time to now again.
    if (mtime) {
        const std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, toTimespec(*mtime)};
        if (::futimens(fd.get(), times.data()) != 0) {
            throwErrno("futimens " + target.string());
        }
    }
    return target;
}

fs::path FixtureTree::file(const fs::path& rel, const std::string& content) {
    const fs::path target = path(rel);
    makeFolders(target.parent_path());
    const FileDescriptor fd = createFile(target);
    writeAll(fd.get(), content.data(), content.size(), target);
    return target;
}

fs::path FixtureTree::folder(const fs::path& rel) {
    const fs::path target = path(rel);
    makeFolders(target);
    return target;
}

// Only the link's own place is checked; `target` may be absolute or lead out of the tree. An entry
// already at `rel` makes the call fail, as nothing is replaced.
fs::path FixtureTree::symlink(const fs::path& rel, const fs::path& target) {
    const fs::path link = path(rel);
    makeFolders(link.parent_path());
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        throwErrno("symlink " + link.string());
    }
    return link;
}

fs::path FixtureTree::hardLink(const fs::path& rel, const fs::path& existingRel) {
    const fs::path existing = path(existingRel);
    const fs::path link = path(rel);
    makeFolders(link.parent_path());
    if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, link.c_str(), 0) != 0) {
        throwErrno("link " + link.string());
    }
    return link;
}

fs::path FixtureTree::fifo(const fs::path& rel) {
    const fs::path target = path(rel);
    makeFolders(target.parent_path());
    // The chmod runs only once mkfifo has succeeded, and undoes what the umask took away.
    if (::mkfifo(target.c_str(), kFileMode) != 0 || ::chmod(target.c_str(), kFileMode) != 0) {
        throwErrno("mkfifo " + target.string());
    }
    return target;
}

void FixtureTree::setModificationTime(const fs::path& rel, std::chrono::system_clock::time_point time) {
    const fs::path target = path(rel);
    // The first slot is the access time, the second the modification time.
    const std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, toTimespec(time)};
    if (::utimensat(AT_FDCWD, target.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0) {
        throwErrno("utimensat " + target.string());
    }
}

void FixtureTree::chmod(const fs::path& rel, mode_t mode) {
    const fs::path target = path(rel);
    struct stat status {};
    // The type has to be known beforehand, because ::chmod itself follows links.
    if (::lstat(target.c_str(), &status) != 0) {
        throwErrno("lstat " + target.string());
    }
    if (S_ISLNK(status.st_mode)) {
        throw std::invalid_argument("chmod would follow the symbolic link " + target.string());
    }
    if (::chmod(target.c_str(), mode) != 0) {
        throwErrno("chmod " + target.string());
    }
}

// Goes down from the root one component at a time: for "a/b" it makes "a", then "a/b". When
// `absolute` is the root itself, the relative path is "." and nothing is made.
void FixtureTree::makeFolders(const fs::path& absolute) const {
    fs::path current = root_;
    for (const auto& part : absolute.lexically_relative(root_)) {
        if (part.empty() || part == ".") {
            continue;
        }
        current /= part;
        // Trying mkdir first saves a separate existence check. Only a folder made just now gets
        // its mode set, so one that a test has restricted keeps its permissions.
        if (::mkdir(current.c_str(), kFolderMode) == 0) {
            if (::chmod(current.c_str(), kFolderMode) != 0) {
                throwErrno("chmod " + current.string());
            }
            continue;
        }
        if (errno != EEXIST) {
            throwErrno("mkdir " + current.string());
        }
        // A link standing in for a parent folder would let the fixture write outside the tree.
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            throwErrno("lstat " + current.string());
        }
        // lstat does not follow links, so even a link to a real folder is refused here.
        if (!S_ISDIR(status.st_mode)) {
            throw std::invalid_argument("not a folder: " + current.string());
        }
    }
}

bool present(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

}  // namespace qm::testing
