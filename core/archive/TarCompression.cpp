/*
 * Tells a compressed tar from a plain one by its leading bytes. The fixed signatures are compared
 * first, gzip and xz giving their own values; the remaining known formats share `other`, and input
 * that matches nothing, an empty file included, gives `none`.
 */
#include "core/archive/TarCompression.h"

#include <algorithm>
#include <array>
#include <bit>

namespace qm::TarArchive {

namespace {

template <std::size_t size>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, size>& magic) {
    return bytes.size() >= size && std::equal(magic.begin(), magic.end(), bytes.begin());
}

std::uint64_t littleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    // Starts at the last byte, so the first ends up lowest: 00 00 80 00 gives 0x00800000.
    for (std::size_t index = bytes.size(); index > 0; --index) value = (value << 8) | bytes[index - 1];
    return value;
}

// The lzma-alone header has no magic: its properties byte, a dictionary size of 2^n or
// 2^n + 2^(n-1) as the lzma tools write it, and an unpacked size that is unknown (all ones)
// or below 2^38 bytes.
bool isLzmaAlone(std::span<const std::uint8_t> bytes) {
    // The length test must come first: the fields below reach up to byte 12.
    if (bytes.size() < compressionSignatureLength || bytes[0] > 224) return false;
    const auto dictionary = static_cast<std::uint32_t>(littleEndian(bytes.subspan(1, 4)));
    // Taking half the top bit off a size of 2^n + 2^(n-1) leaves 2^n: 12 MiB less 4 MiB is 8 MiB,
    // a single bit.
    const bool plausibleDictionary =
        std::has_single_bit(dictionary) || std::has_single_bit(dictionary - (std::bit_floor(dictionary) >> 1));
    const std::uint64_t unpacked = littleEndian(bytes.subspan(5, 8));
    return dictionary >= 4096 && plausibleDictionary && (unpacked == UINT64_MAX || unpacked < (1ULL << 38));
}

}  // namespace

Compression compressionOf(std::span<const std::uint8_t> bytes) {
    constexpr std::array<std::uint8_t, 6> xz{0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00};
    constexpr std::array<std::uint8_t, 2> gzip{0x1f, 0x8b};
    constexpr std::array<std::uint8_t, 2> compress{0x1f, 0x9d};
    constexpr std::array<std::uint8_t, 3> bzip2{'B', 'Z', 'h'};
    constexpr std::array<std::uint8_t, 4> zstd{0x28, 0xb5, 0x2f, 0xfd};
    constexpr std::array<std::uint8_t, 4> lzip{'L', 'Z', 'I', 'P'};
    constexpr std::array<std::uint8_t, 4> lz4{0x04, 0x22, 0x4d, 0x18};
    if (startsWith(bytes, xz)) return Compression::xz;
    if (startsWith(bytes, gzip)) return Compression::gzip;
    // The size is tested before `bytes[3]` is read; a text that begins with BZh but has no digit
    // from 1 to 9 next is not taken for bzip2.
    const bool bzip2Level = bytes.size() > bzip2.size() && bytes[3] >= '1' && bytes[3] <= '9';
    if (startsWith(bytes, compress) || (startsWith(bytes, bzip2) && bzip2Level) || startsWith(bytes, zstd) ||
        startsWith(bytes, lzip) || startsWith(bytes, lz4) || isLzmaAlone(bytes)) {
        return Compression::other;
    }
    return Compression::none;
}

}  // namespace qm::TarArchive
