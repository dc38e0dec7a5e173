#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/archive/TarEntryPath.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

// Lists what a tar file holds without extracting anything: plain, gzip-compressed (every
// member) and xz-compressed tar files, told apart by their first bytes, read in 1 MiB blocks
// within fixed limits. A compressed file is decoded to its end, past the tar end marker, so its
// own checks (gzip CRC and length, xz index and footer) are met; other compressions (bzip2, zstd
// and the like) are refused with "unsupportedCompression", for a tool to list. The listing
// never fails as a whole: a refusal, damage, a limit or a cancellation becomes a problem
// message, and the listing stops at the first one.
namespace qm::TarArchive {

enum class EntryKind { file, directory, symlink, hardLink, other };
QM_JSON_ENUM(EntryKind, file, directory, symlink, hardLink, other)

struct Entry {
    // The normalised relative path: never empty or absolute, no ".", ".." or empty components,
    // no trailing "/".
    EntryPath path;
    EntryKind kind = EntryKind::file;
    // The pax "size" given for the entry when there was one, else the header's size field.
    std::uint64_t size = 0;

    // The path, with "/" appended for a directory.
    std::string displayPath() const;

    bool operator==(const Entry&) const = default;
};
json::Value qmJsonEncode(const EntryPath& path, const json::Encoder& encoder);
EntryPath qmJsonDecode(std::type_identity<EntryPath>, const json::Value& json, json::Decoder& decoder);
QM_JSON_RECORD(Entry, path, kind, size)

struct Listing {
    std::vector<Entry> entries;  // in archive order
    // What stopped the listing, in the order recorded, never two equal messages; empty when the
    // end marker was reached and the data around it could be read.
    std::vector<LocalizedMessage> problems;
    // SHA-256 of the entry lines (64 lower-case hex digits); empty when the file was refused
    // before any archive data was read.
    std::string digest;

    // True when nothing stopped the listing; a caller must not rely on `entries` otherwise.
    bool isComplete() const { return problems.empty(); }
    // The first two problems joined with "; ".
    LocalizedMessage problemSummary() const;

    bool operator==(const Listing&) const = default;
};
QM_JSON_RECORD(Listing, entries, problems, digest)

struct Limits {
    std::int64_t maxEntries = 200000;
    std::uint64_t maxExpandedBytes = 8589934592ULL;  // 8 GiB of tar data after decompression
    std::int64_t maxMetadataBytes = 1048576;         // largest size a metadata record may declare

    bool operator==(const Limits&) const = default;
};
QM_JSON_RECORD(Limits, maxEntries, maxExpandedBytes, maxMetadataBytes)

// Asked before each block read of a plain tar and before each decompression step; true stops
// the listing with the problem "cancelled".
using CancellationCheck = std::function<bool()>;

// Lists the tar file at `path`, never following a final symbolic link, never waiting on a named
// pipe (anything but a regular file is refused) and never reading a cloud-only file. Blocks the
// calling thread for the reads; never throws. Limits are never negative.
Listing list(const std::string& path, const Limits& limits, const CancellationCheck& isCancelled);

// Lists an archive already open for reading at `fd` (a regular file of `fileSize` bytes); the
// caller keeps the descriptor. This is `list` after its open and status checks.
Listing listOpenFile(int fd, std::uint64_t fileSize, const Limits& limits, const CancellationCheck& isCancelled);

}  // namespace qm::TarArchive
