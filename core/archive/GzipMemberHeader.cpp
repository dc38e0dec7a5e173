/*
 * Works out where the compressed data of a gzip file starts by walking its header, without
 * decompressing anything. A fixed part of ten bytes comes first, and its flags tell which optional
 * fields follow; `position` is carried past each of them in the order the format lays down, so the
 * steps cannot be swapped.
 */
#include "core/archive/GzipMemberHeader.h"

#include <algorithm>
#include <array>

#include "core/fs/ReadAt.h"

namespace qm::TarArchive {

namespace {

constexpr std::uint8_t flagHeaderCrc = 0x02;
constexpr std::uint8_t flagExtra = 0x04;
constexpr std::uint8_t flagName = 0x08;
constexpr std::uint8_t flagComment = 0x10;
constexpr std::uint8_t reservedFlags = 0xe0;
constexpr std::size_t longestField = 65536;

}  // namespace

bool skipZeroTerminated(int fd, std::uint64_t& position) {
    std::array<std::uint8_t, 4096> chunk{};
    std::size_t searched = 0;
    while (searched < longestField) {
        const std::size_t wanted = std::min(chunk.size(), longestField - searched);
        const ssize_t count = readAt(fd, chunk.data(), wanted, position);
        if (count <= 0) {
            return false;
        }
        const auto end = chunk.begin() + count;
        const auto zero = std::find(chunk.begin(), end, std::uint8_t{0});
        if (zero != end) {
            // The extra 1 steps over the zero byte itself: a field starting at 10 with its zero at
            // index 4 of the chunk moves position to 15.
            position += static_cast<std::uint64_t>(zero - chunk.begin()) + 1;
            return true;
        }
        // Advances by what was read, not by what was wanted, so a short read leaves no gap.
        position += static_cast<std::uint64_t>(count);
        searched += static_cast<std::size_t>(count);
    }
    return false;
}

std::optional<std::uint64_t> gzipHeaderLength(int fd, std::uint64_t fileSize) {
    std::array<std::uint8_t, 10> header{};
    if (readAt(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
        return std::nullopt;
    }
    const std::uint8_t flags = header[3];
    if (header[0] != 0x1f || header[1] != 0x8b || header[2] != 8 || (flags & reservedFlags) != 0) {
        return std::nullopt;
    }
    std::uint64_t position = header.size();
    if ((flags & flagExtra) != 0) {
        std::array<std::uint8_t, 2> length{};
        if (readAt(fd, length.data(), length.size(), position) != static_cast<ssize_t>(length.size())) {
            return std::nullopt;
        }
        // The length is stored low byte first and does not count its own two bytes. Bytes 0x05
        // 0x01 mean 261, so position goes from 10 to 273.
        position += length.size() + (std::uint64_t{length[0]} | std::uint64_t{length[1]} << 8);
    }
    if ((flags & flagName) != 0 && !skipZeroTerminated(fd, position)) {
        return std::nullopt;
    }
    if ((flags & flagComment) != 0 && !skipZeroTerminated(fd, position)) {
        return std::nullopt;
    }
    if ((flags & flagHeaderCrc) != 0) {
        position += 2;
    }
    // Catches an extra field or header CRC that was skipped by length without being read and may
    // reach past the end.
    if (position >= fileSize) {
        return std::nullopt;
    }
    return position;
}

}  // namespace qm::TarArchive
