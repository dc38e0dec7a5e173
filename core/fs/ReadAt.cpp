/*
 * Gathers one positioned read out of as many pread calls as it takes, leaving the descriptor's own
 * file offset where it was.
 */
#include "core/fs/ReadAt.h"

#include <unistd.h>

#include <cerrno>

namespace qm {

ssize_t readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // The file ended before `size` bytes came; the smaller count tells the caller so.
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace qm
