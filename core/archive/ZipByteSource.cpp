/*
 * Serves bounds-checked copies of regions from a file or a memory buffer; a negative descriptor
 * selects the buffer. The source owns neither, but the vector it returns belongs to the caller.
 */
#include "core/archive/ZipByteSource.h"

#include <unistd.h>

namespace qm::ArchiveInspector {

ZipByteSource ZipByteSource::file(int fd, std::uint64_t size) { return ZipByteSource(fd, {}, size); }

ZipByteSource ZipByteSource::memory(std::span<const std::uint8_t> bytes) {
    return ZipByteSource(-1, bytes, bytes.size());
}

std::optional<std::vector<std::uint8_t>> ZipByteSource::read(std::int64_t offset, std::int64_t length) const {
    if (length < 0 || offset < 0) return std::nullopt;
    const auto start = static_cast<std::uint64_t>(offset);
    const auto count = static_cast<std::uint64_t>(length);
    // Subtracting keeps the test from wrapping: with size 100 and start 90, a count of 11 exceeds
    // the 10 left.
    if (start > size_ || size_ - start < count) return std::nullopt;
    if (fd_ < 0) {
        const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(start);
        return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
    }
    std::vector<std::uint8_t> buffer(count);
    // An empty region needs no file access.
    if (count == 0) return buffer;
    const ssize_t received = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(start));
    if (received < 0 || static_cast<std::uint64_t>(received) != count) return std::nullopt;
    return buffer;
}

}  // namespace qm::ArchiveInspector
