#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/archive/TarArchive.h"
#include "core/base/Sha256.h"

namespace qm::TarArchive {

// The streaming state of one listing: takes the tar bytes (after decompression) in any
// chunking and gathers the entries, the first problem and the digest. Memory stays bounded:
// one 512-byte header and one metadata record of at most the metadata limit.
//
// The parser moves between gathering a header block, passing over an entry's data and
// gathering a metadata record, until it is done: at the first all-zero header block or at the
// first problem. Bytes fed after the end marker are only counted against the expansion limit;
// bytes fed after a problem are ignored.
class Parser {
public:
    static constexpr std::size_t blockSize = 512;
    using Block = std::span<const std::uint8_t, blockSize>;

    explicit Parser(Limits limits);

    // The next tar bytes. The expansion limit is tested per call, before the bytes are parsed.
    void feed(std::span<const std::uint8_t> bytes);
    // Records a problem (once: an equal message already recorded is not repeated) and stops.
    void fail(LocalizedMessage problem);
    // Adds the missing-end problem when the data ran out before an end marker, sets the digest
    // and yields the listing. The parser is spent afterwards.
    Listing finish();

    // True once the end marker was read or a problem recorded.
    bool isDone() const { return isDone_; }
    bool hasProblem() const { return !listing_.problems.empty(); }

private:
    struct MetadataRecord {
        std::uint8_t type = 0;
        std::uint64_t size = 0;   // as declared
        std::uint64_t total = 0;  // the size rounded up to a multiple of 512
        std::vector<std::uint8_t> data;
    };

    void readHeader(Block block);
    void readEntry(EntryKind kind, Block block, std::uint64_t headerSize);
    void applyMetadata(std::uint8_t type, std::span<const std::uint8_t> bytes);
    void applyPaxRecords(std::uint8_t type, std::span<const std::uint8_t> bytes);
    // The normalised path of the entry `block` heads: the pending long name or pax path, else the
    // header's own. Nothing, the problem recorded, when it leaves the archive.
    std::optional<EntryPath> entryPath(Block block);
    void appendEntry(Entry entry);
    // Makes the next stretch of the reserved entry list present at once.
    void prefaultNextEntries();
    void hashPendingLines();

    Limits limits_;
    Listing listing_;
    bool isDone_ = false;
    // A header block split between two fed chunks, gathered; a whole one is read in place.
    std::array<std::uint8_t, blockSize> header_{};
    std::size_t headerFill_ = 0;
    std::uint64_t skip_ = 0;
    std::optional<MetadataRecord> collect_;
    std::optional<std::string> nextPath_;
    std::optional<std::uint64_t> nextSize_;
    // A sparse file's real name and size from its pax header (its entry header names a stand-in).
    std::optional<std::string> nextSparseName_;
    std::optional<std::uint64_t> nextRealSize_;
    // Extension blocks of an old GNU sparse header follow; its data comes after them.
    bool sparseExtensions_ = false;
    std::uint64_t skipAfterExtensions_ = 0;
    std::uint64_t expanded_ = 0;
    Sha256 hasher_;
    std::string lines_;                  // entry lines not yet hashed
    std::size_t prefaultedEntries_ = 0;  // entries the list holds before it next prefaults
};

}  // namespace qm::TarArchive
