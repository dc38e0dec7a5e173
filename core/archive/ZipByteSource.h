#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::ArchiveInspector {

// The bytes the ZIP reader works on: an open file read with one positioned read per region, or
// a buffer in memory (a nested archive, or a whole archive a caller holds). A read succeeds only
// when the whole region lies inside the source; nothing is retried.
class ZipByteSource {
public:
    // A file open for reading at `fd`, of `size` bytes as fstat gave it; the caller keeps the
    // descriptor open while the source is used.
    static ZipByteSource file(int fd, std::uint64_t size);
    // A buffer that outlives the source.
    static ZipByteSource memory(std::span<const std::uint8_t> bytes);

    std::uint64_t size() const { return size_; }

    // The `length` bytes at `offset`, or nothing when the length is negative, the region does not
    // lie inside the source, or a file read returned anything but exactly `length` bytes.
    std::optional<std::vector<std::uint8_t>> read(std::int64_t offset, std::int64_t length) const;

private:
    ZipByteSource(int fd, std::span<const std::uint8_t> bytes, std::uint64_t size)
        : fd_(fd), bytes_(bytes), size_(size) {}

    int fd_;  // -1 for a memory source
    std::span<const std::uint8_t> bytes_;
    std::uint64_t size_;
};

}  // namespace qm::ArchiveInspector
