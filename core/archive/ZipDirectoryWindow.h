#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/archive/ZipByteSource.h"

namespace qm::ArchiveInspector {

// The central directory of an archive read piece by piece as the reader walks forward through
// it, so a large directory is never held whole: at most one piece of 1 MiB, or one record when
// that is longer.
class ZipDirectoryWindow {
public:
    // The `size` bytes at `offset` of the source, which must lie inside it.
    ZipDirectoryWindow(const ZipByteSource& source, std::uint64_t offset, std::uint64_t size)
        : source_(source), offset_(offset), size_(size) {}

    // The `length` bytes at `position` of the directory, valid until the next call; nothing
    // when they do not lie inside the directory or cannot be read (then `failed` is true).
    std::optional<std::span<const std::uint8_t>> bytes(std::uint64_t position, std::uint64_t length);
    bool failed() const { return failed_; }

    std::uint64_t size() const { return size_; }

private:
    const ZipByteSource& source_;
    std::uint64_t offset_;
    std::uint64_t size_;
    std::vector<std::uint8_t> piece_;
    std::uint64_t pieceStart_ = 0;  // the directory position of the piece's first byte
    bool failed_ = false;
};

}  // namespace qm::ArchiveInspector
