/*
 * Copies a folder tree through open folder descriptors, with each entry reached by name from its
 * parent's descriptor, so a path swapped during the copy cannot lead it elsewhere. The top folder
 * is opened and created first, then the contents are copied depth first, and each folder gets its
 * final permission bits only after its contents are in. The first error throws and ends the whole
 * copy.
 */
#include "core/settings/FolderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

// Reads errno, so it must come directly after the call that failed, before anything else can
// change the value.
[[noreturn]] void fail(const std::string& path) { throw FileSystemError::fromErrno(errno, path); }

std::vector<std::string> entryNames(int folder, const std::string& path) {
    // The stream gets a duplicate descriptor, because the caller still needs its own to reach the
    // entries by name.
    DirectoryStream stream(FileDescriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
    std::vector<std::string> names;
    if (!stream.isOpen()) fail(path);
    if (const int error = stream.readNames(names); error != 0) throw FileSystemError::fromErrno(error, path);
    return names;
}

void copyFile(int sourceFolder, int destinationFolder, const std::string& name, const struct stat& status,
              const std::string& path) {
    // The entry was a regular file when examined; if a link has taken its name since, O_NOFOLLOW
    // makes the open fail.
    const FileDescriptor input(::openat(sourceFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!input.isOpen()) fail(path);
    // O_EXCL refuses a name that already exists, and 0600 keeps the contents private until the
    // source's permissions are set at the end.
    const FileDescriptor output(
        ::openat(destinationFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output.isOpen()) fail(path);
    char chunk[64 * 1024];
    while (true) {
        const ssize_t count = ::read(input.get(), chunk, sizeof chunk);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            fail(path);
        }
        // A write may take fewer bytes than asked, so the rest of the chunk is sent again from
        // where it stopped.
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(output.get(), chunk + written, static_cast<std::size_t>(count - written));
            if (step < 0) {
                if (errno == EINTR) continue;
                fail(path);
            }
            written += step;
        }
    }
    // The times are set after the last write, which would otherwise change the modification time
    // again. fchmod is not subject to the umask, so a source mode of 0664 arrives whole even under
    // a umask of 022.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (::fchmod(output.get(), status.st_mode & 07777) != 0 || ::futimens(output.get(), times) != 0) fail(path);
}

// `path` is the source side's path and serves only for errors, so a failure to write the copy is
// also reported under the source entry's name.
void copyContents(int sourceFolder, int destinationFolder, const std::string& path) {
    for (const auto& name : entryNames(sourceFolder, path)) {
        const auto entryPath = path + "/" + name;
        struct stat status {};
        if (::fstatat(sourceFolder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) fail(entryPath);
        if (S_ISDIR(status.st_mode)) {
            // Owner access is needed while the folder is filled: a source folder with mode 0500 is
            // made as 0700, receives its entries, and gets 0500 afterwards.
            if (::mkdirat(destinationFolder, name.c_str(), 0700) != 0) fail(entryPath);
            const FileDescriptor source(::openat(sourceFolder, name.c_str(), folderOpenFlags));
            const FileDescriptor destination(::openat(destinationFolder, name.c_str(), folderOpenFlags));
            if (!source.isOpen() || !destination.isOpen()) fail(entryPath);
            copyContents(source.get(), destination.get(), entryPath);
            if (::fchmod(destination.get(), status.st_mode & 07777) != 0) fail(entryPath);
        } else if (S_ISREG(status.st_mode)) {
            copyFile(sourceFolder, destinationFolder, name, status, entryPath);
        } else if (S_ISLNK(status.st_mode)) {
            // readlinkat cuts a long target silently and adds no terminator, so the buffer has one
            // byte to spare: with a size of 20 it holds 4097 bytes, and a result that fills all of
            // them counts as cut.
            std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 4096) + 1, '\0');
            const ssize_t length = ::readlinkat(sourceFolder, name.c_str(), target.data(), target.size());
            if (length < 0) fail(entryPath);
            // A link that grew since it was examined is not copied half.
            if (static_cast<std::size_t>(length) >= target.size()) throw FileSystemError::identityMismatch(entryPath);
            target.resize(static_cast<std::size_t>(length));
            if (::symlinkat(target.c_str(), destinationFolder, name.c_str()) != 0) fail(entryPath);
        } else {
            throw FileSystemError::posix(entryPath, ENOTSUP);
        }
    }
}

}  // namespace

void copyFolder(const std::string& source, const std::string& destination) {
    const FileDescriptor sourceFolder(::open(source.c_str(), folderOpenFlags));
    if (!sourceFolder.isOpen()) fail(source);
    struct stat status {};
    if (::fstat(sourceFolder.get(), &status) != 0) fail(source);
    // mkdir fails when the destination exists, so a copy is never mixed into an existing folder.
    if (::mkdir(destination.c_str(), 0700) != 0) fail(destination);
    const FileDescriptor destinationFolder(::open(destination.c_str(), folderOpenFlags));
    if (!destinationFolder.isOpen()) fail(destination);
    copyContents(sourceFolder.get(), destinationFolder.get(), source);
    if (::fchmod(destinationFolder.get(), status.st_mode & 07777) != 0) fail(destination);
}

}  // namespace qm
