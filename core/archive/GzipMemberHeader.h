#pragma once

#include <cstdint>
#include <optional>

// The header of the first gzip member (RFC 1952), as the tar listing accepts it.
namespace qm::TarArchive {

// The offset at which the DEFLATE data of the first member begins in the file open at `fd`,
// or nothing when the header is not one this reader supports: another method than DEFLATE,
// reserved flag bits, a name or comment without a zero byte within 65536 bytes, or no data
// left after the header. The header CRC is not checked.
std::optional<std::uint64_t> gzipHeaderLength(int fd, std::uint64_t fileSize);

// Moves `position` past a zero-terminated field; false when the file ends or cannot be read
// first, or when 65536 bytes hold no zero byte.
bool skipZeroTerminated(int fd, std::uint64_t& position);

}  // namespace qm::TarArchive
