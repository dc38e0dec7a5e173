/*
 * Takes one snapshot of the paths that processes hold, then brings each folder in turn through a
 * status, a walk, a lookup in the snapshot, a second status and a rename. The snapshot stays as it
 * was at the start, and isUsed depends on its being sorted. A folder that is skipped leaves no
 * journal line; one whose rename was tried leaves a line whether or not it worked.
 */
#include "TrashFloor.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/base/FileDescriptor.h"

namespace qm::bench::TrashFloor {

namespace {

// readlink does not end the text with a null, so the length it returns sets the string. A link
// that cannot be read, as when its process has just ended, adds nothing.
void addLink(std::vector<std::string>& paths, const std::string& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0) paths.emplace_back(target, static_cast<std::size_t>(length));
}

// The names of a folder's entries but "." and "..".
std::vector<std::string> namesIn(DIR* folder) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

// Every process's executable, working folder and open files, sorted.
std::vector<std::string> lookAtProcesses() {
    std::vector<std::string> paths;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) throw std::runtime_error("cannot list /proc");
    for (const std::string& name : namesIn(proc)) {
        // Processes are the entries named by digits alone: "1234" is kept, "self" is passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string folder = "/proc/" + name;
        addLink(paths, folder + "/exe");
        addLink(paths, folder + "/cwd");
        if (DIR* descriptors = ::opendir((folder + "/fd").c_str())) {
            // Targets such as "socket:[81]" are kept too; without a leading slash they match no
            // absolute folder path.
            for (const std::string& descriptor : namesIn(descriptors)) addLink(paths, folder + "/fd/" + descriptor);
            ::closedir(descriptors);
        }
    }
    ::closedir(proc);
    std::ranges::sort(paths);
    return paths;
}

// Whether a path of the sorted look is the folder or lies inside it.
bool isUsed(const std::vector<std::string>& look, const std::string& folder) {
    const std::string below = folder + "/";
    if (std::ranges::binary_search(look, folder)) return true;
    // For /a/b the search is for "/a/b/", because /a/b-c sorts between /a/b and /a/b/x. The first
    // path not below that text is inside the folder if any path is, and the slash keeps /a/bc from
    // counting.
    const auto next = std::ranges::lower_bound(look, below);
    return next != look.end() && next->starts_with(below);
}

// The status of every entry below the open folder, without following links.
void walk(int folderFd) {
    // closedir closes the descriptor that fdopendir took over, so it gets a duplicate and folderFd
    // stays usable for its owner.
    DIR* folder = ::fdopendir(::dup(folderFd));
    if (folder == nullptr) throw std::runtime_error("cannot list a folder");
    for (const std::string& name : namesIn(folder)) {
        struct stat status {};
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(status.st_mode)) continue;
        // O_NOFOLLOW makes the open fail if a link has replaced the folder since its status was
        // read.
        const FileDescriptor inner(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.isOpen()) walk(inner.get());
    }
    ::closedir(folder);
}

}  // namespace

int moveAll(const std::vector<std::string>& folders, const std::string& trash, const std::string& journal) {
    const auto look = lookAtProcesses();
    const FileDescriptor trashFd(::open(trash.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor journalFd(::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!trashFd.isOpen() || !journalFd.isOpen()) throw std::runtime_error("cannot open the Trash or the journal");
    int moved = 0;
    for (const std::string& path : folders) {
        struct stat before {};
        struct stat after {};
        if (::lstat(path.c_str(), &before) != 0) continue;
        {
            const FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.isOpen()) continue;
            walk(folder.get());
        }
        // Device and inode together tell whether the same folder still stands at the path.
        if (isUsed(look, path) || ::lstat(path.c_str(), &after) != 0 || after.st_ino != before.st_ino ||
            after.st_dev != before.st_dev) {
            continue;
        }
        // "/a/cache7" gives "cache7"; a path without a slash gives itself, as npos + 1 wraps to 0.
        const std::string name = path.substr(path.rfind('/') + 1);
        // A name already present in the Trash makes the rename fail rather than replace it, and
        // the folder is journaled as failed.
        const bool done = ::renameat2(AT_FDCWD, path.c_str(), trashFd.get(), name.c_str(), RENAME_NOREPLACE) == 0;
        const std::string line =
            "{\"location\": \"" + path + "\", \"outcome\": \"" + (done ? "moved" : "failed") + "\"}\n";
        if (::write(journalFd.get(), line.data(), line.size()) < 0)
            throw std::runtime_error("cannot write the journal");
        moved += done ? 1 : 0;
    }
    return moved;
}

}  // namespace qm::bench::TrashFloor
