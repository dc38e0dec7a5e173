#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::TarArchive {

// How a tar file is compressed, told by its first bytes as `bsdtar` tells it: gzip and xz are
// decoded by this reader; `other` is a compressor it does not read (bzip2, zstd, lzip, lz4,
// compress, lzma), and `none` is everything else, read as a plain tar.
enum class Compression { none, gzip, xz, other };

// The bytes `compressionOf` looks at: enough for every signature it knows.
inline constexpr std::size_t compressionSignatureLength = 13;

// The compression the first bytes of a file show; `bytes` may be shorter than the signature
// length when the file is.
Compression compressionOf(std::span<const std::uint8_t> bytes);

}  // namespace qm::TarArchive
