#include "core/fs/FileHasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/base/FileDescriptor.h"
#include "core/base/Sha256.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/HashedBlockTestHook.h"

namespace qm::FileHasher {

namespace {
constexpr std::size_t chunkSize = 1 << 20;
constexpr int readsPerCheckpoint = 8;
}  // namespace

std::string sha256(const std::string& path, const Checkpoint& checkpoint) {
    const FileIdentity examined = lstatIdentity(path);
    if (examined.fileType != FileType::regular) {
        throw FileSystemError::isSymlink(path);
    }
    if (examined.isDataless()) {
        throw FileSystemError::cloudPlaceholder(path);
    }
    // O_NONBLOCK: should a named pipe have been swapped in, the open must not wait for a writer.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // The path may have been swapped between the look and the open: hash only what was examined.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    if (!identityFromStat(status).matches(examined)) {
        throw FileSystemError::identityMismatch(path);
    }
    // Read-ahead advice pays only for a file that takes more than one read.
    if (examined.size > chunkSize) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(chunkSize);
    Sha256 hasher;
    int readsSinceCheckpoint = 0;
    std::uint64_t bytesRead = 0;
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer.get(), chunkSize);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError::fromErrno(errno, path);
        }
        if (count == 0) {
            break;
        }
        hasher.update(buffer.get(), static_cast<std::size_t>(count));
        bytesRead += static_cast<std::uint64_t>(count);
        HashedBlockTestHook::blockHashed(path, bytesRead);
        if (++readsSinceCheckpoint == readsPerCheckpoint) {
            readsSinceCheckpoint = 0;
            if (checkpoint) {
                checkpoint();
            }
        }
    }
    return Sha256::hex(hasher.finish());
}

}  // namespace qm::FileHasher
