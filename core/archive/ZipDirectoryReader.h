#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/archive/ArchiveListing.h"
#include "core/archive/ZipByteSource.h"

// Lists ZIP-family archives (zip, jar, apk, whl...) from their end records and central directory
// alone, without extracting anything; an archive stored inside the archive is inflated in memory
// and listed too, down to two levels below the file. Never fails: whatever stops or limits the
// reader is a problem message of the listing, and what was read before it is kept.
namespace qm::ArchiveInspector {

// The largest central directory read (64 MiB); the problem states it in megabytes.
inline constexpr std::uint64_t maxCentralDirectoryBytes = 67108864;
// The largest compressed and uncompressed size of a nested archive that is opened (32 MiB).
inline constexpr std::uint64_t maxNestedEntryBytes = 33554432;
// Nested archives are opened in the file itself (depth 0) and in an archive nested in it (1).
inline constexpr std::int32_t deepestDepthOpeningNested = 1;
// The bytes all nested archives of one listing may take to read and inflate together (256 MiB),
// so that many entries pointing at one highly compressed stream cannot hold a scan for hours;
// nested archives beyond it are reported as not inspected.
inline constexpr std::uint64_t nestedArchiveBudgetBytes = 268435456;

// Lists the archive at `path`: opened without following a symbolic link and without blocking
// (a named pipe is refused, never waited on); anything but a regular file is refused, and so is
// a cloud-only file, before anything is read. Blocks for the reads; callable from any thread.
Listing listZip(const std::string& path);

// The bounds of one listing: the values above unless a test makes them small.
struct ZipLimits {
    std::int64_t listedEntries = maxListedEntries;
    std::uint64_t centralDirectoryBytes = maxCentralDirectoryBytes;
    std::uint64_t nestedEntryBytes = maxNestedEntryBytes;
    std::uint64_t nestedBudgetBytes = nestedArchiveBudgetBytes;
};

// The reader itself over a file or memory source; `depth` 0 for the archive itself (only then
// are sizes and CRC-32 values recorded).
Listing readZipDirectory(const ZipByteSource& source, std::int32_t depth, const ZipLimits& limits = {});

// The bytes of one stored (method 0) or deflated (method 8) entry, found through its local
// header; nothing when the header is wrong, a size is above `maxBytes` (32 MiB), the data
// cannot be read or does not give exactly `uncompressedSize` bytes.
std::optional<std::vector<std::uint8_t>> readNestedEntry(const ZipByteSource& source, std::uint64_t localHeaderOffset,
                                                         std::uint64_t compressedSize, std::uint64_t uncompressedSize,
                                                         std::uint16_t method,
                                                         std::uint64_t maxBytes = maxNestedEntryBytes);

// Raw DEFLATE data (no zlib or gzip wrapper) decoded into exactly `expectedSize` bytes: empty
// bytes for a size of 0 or less, nothing for empty input or a stream that ends early; output
// beyond the expected size is cut off.
std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> compressed, std::int64_t expectedSize);

}  // namespace qm::ArchiveInspector
