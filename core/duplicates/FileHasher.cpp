#include "core/duplicates/FileHasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/FileDescriptor.h"
#include "core/base/PageAlignedBuffer.h"
#include "core/base/Sha256.h"
#include "core/duplicates/HashedBlockTestHook.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"

namespace qm::FileHasher {

namespace {
constexpr std::uint64_t blockSize = 1 << 20;
constexpr int blocksPerCheckpoint = 8;
}  // namespace

PageAlignedBuffer makeReadBuffer() { return PageAlignedBuffer(readBufferSize); }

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
    if (examined.size > readBufferSize) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const PageAlignedBuffer buffer = makeReadBuffer();
    Sha256 hasher;
    int blocksSinceCheckpoint = 0;
    std::uint64_t bytesRead = 0;
    // A block is 1 MiB of the file or the shorter rest at its end: the test hook and the
    // checkpoint count blocks, whatever size the reads have.
    const auto blockDone = [&] {
        HashedBlockTestHook::blockHashed(path, bytesRead);
        if (++blocksSinceCheckpoint == blocksPerCheckpoint) {
            blocksSinceCheckpoint = 0;
            if (checkpoint) {
                checkpoint();
            }
        }
    };
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer.data(), readBufferSize);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError::fromErrno(errno, path);
        }
        if (count == 0) {
            break;
        }
        hasher.update(buffer.data(), static_cast<std::size_t>(count));
        const std::uint64_t blocksBefore = bytesRead / blockSize;
        bytesRead += static_cast<std::uint64_t>(count);
        if (bytesRead / blockSize != blocksBefore) blockDone();
    }
    if (bytesRead % blockSize != 0) blockDone();
    return Sha256::hex(hasher.finish());
}

}  // namespace qm::FileHasher
