/*
 * Opens a file, checks through the open descriptor that it may be read, then feeds it block by
 * block to zlib's running CRC. Every failure and a cancellation give none, never a partial
 * checksum.
 */
#include "core/rules/FileCRC32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"

namespace qm::CleanupRules {

std::optional<std::uint32_t> fileCRC32(const std::string& path, const std::function<bool()>& isCancelled,
                                       std::vector<std::uint8_t>& buffer) {
    constexpr std::size_t blockSize = 1'048'576;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0) return std::nullopt;
    const FileIdentity identity = identityFromStat(status);
    // Tested before the first read, because reading a dataless file would make the system fetch
    // its contents.
    if (identity.fileType != FileType::regular || identity.isDataless()) return std::nullopt;
    buffer.resize(blockSize);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (true) {
        if (isCancelled && isCancelled()) return std::nullopt;
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            // An interrupted read is retried, after asking for cancellation again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        // End of file; an empty file gives 0, which is a valid result and not none.
        if (count == 0) return static_cast<std::uint32_t>(crc);
        crc = ::crc32(crc, buffer.data(), static_cast<uInt>(count));
    }
}

}  // namespace qm::CleanupRules
