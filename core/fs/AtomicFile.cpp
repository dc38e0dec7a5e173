/*
 * Replaces a file by filling an exclusively created temporary in the same folder, syncing it and
 * renaming it over the target. The steps after the folder is opened work relative to its
 * descriptor, so they stay in that folder even if its path is changed meanwhile. A guard object
 * removes the temporary on every early exit until the rename succeeds.
 */
#include "core/fs/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileSystemError.h"

namespace qm::AtomicFile {
namespace {

constexpr int creationAttempts = 16;

// Removes the temporary file unless the rename has taken it over.
class TemporaryName {
public:
    TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~TemporaryName() {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& name() const { return name_; }
    void release() { name_.clear(); }

private:
    int folder_;
    std::string name_;
};

std::string randomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(12, '0');
    for (char& digit : suffix) digit = digits[generator() % 16];
    return suffix;
}

void writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError::fromErrno(errno, path);
        }
        // A write may take fewer bytes than offered: if 4 of 10 are written, the loop goes on with
        // the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void write(const std::string& path, std::string_view bytes) {
    bool given = false;
    write(path, [&](std::string& buffer) {
        // The first call hands over all the bytes and the second ends the loop. Empty input still
        // goes through and produces an empty file.
        if (given) return false;
        buffer.append(bytes);
        given = true;
        return true;
    });
}

void write(const std::string& path, const std::function<bool(std::string& buffer)>& next) {
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    // A path ending in a slash, such as "dir/", has an empty file name and is refused here.
    if (name.empty() || name == "." || name == "..") throw FileSystemError::invalidPath(path);
    const std::string folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) throw FileSystemError::fromErrno(errno, folderPath);

    FileDescriptor file;
    std::string temporaryName;
    for (int attempt = 0; attempt < creationAttempts && !file.isOpen(); ++attempt) {
        temporaryName = "." + name + "." + randomSuffix() + ".tmp";
        file.reset(
            ::openat(folder.get(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        // Only a name that is already taken earns another attempt with a new suffix; other errors
        // end the write at once.
        if (!file.isOpen() && errno != EEXIST) throw FileSystemError::fromErrno(errno, path);
    }
    if (!file.isOpen()) throw FileSystemError::fromErrno(EEXIST, path);
    TemporaryName temporary(folder.get(), temporaryName);

    std::string buffer;
    while (next(buffer)) {
        writeAll(file.get(), buffer, path);
        buffer.clear();
    }
    // The data must be on disk before the rename, or a crash could leave the target name pointing
    // at incomplete content.
    if (::fsync(file.get()) != 0) throw FileSystemError::fromErrno(errno, path);
    // Closed by hand so that a close error is seen while `path` is still untouched; release()
    // keeps the descriptor's owner from closing it again.
    if (::close(file.release()) != 0) throw FileSystemError::fromErrno(errno, path);
    if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // The temporary name no longer exists after the rename, so the guard must not unlink it.
    temporary.release();
    // The rename itself reaches the disk with the folder; a failure here loses nothing written.
    ::fsync(folder.get());
}

}  // namespace qm::AtomicFile
