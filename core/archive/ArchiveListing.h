#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/EntryValueIndex.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm::ArchiveInspector {

// More entries than this are not listed, by the ZIP reader (nested entries included) or from a
// tool's output.
inline constexpr std::int64_t maxListedEntries = 200000;

// What a listing of an archive found, without anything being extracted. Listings never fail as
// a whole: whatever kept one from being complete is a problem message.
struct Listing {
    // Entry paths in the order listed, as the archive or the tool gives them; directory entries
    // keep their trailing "/".
    std::vector<std::string> entries{};
    // Some entry, or some nested archive, is encrypted (only the ZIP reader sets it).
    bool encrypted = false;
    // What kept the listing from being complete, in the order met.
    std::vector<LocalizedMessage> problems{};
    // Uncompressed size and CRC-32 by entry name, for the archive's own top level only; only the
    // ZIP reader records them. A name listed twice keeps the values of its later record. They
    // are found through `entries`, so a listing holds each name once.
    EntryValueIndex values{};

    // Nothing kept the listing from being complete and nothing in it is encrypted.
    bool isFullyInspected() const { return problems.empty() && !encrypted; }

    // Records the values of the entry at `position` in `entries`.
    void recordValues(std::size_t position, EntryValueIndex::Values entryValues) {
        values.record(entries, position, entryValues);
    }
    // The uncompressed size and CRC-32 recorded for the name, or nothing.
    std::optional<std::uint64_t> size(std::string_view name) const;
    std::optional<std::uint32_t> crc(std::string_view name) const;

    bool operator==(const Listing&) const = default;
};

// A listing holding nothing but the one problem that kept it from being made.
Listing withProblem(LocalizedMessage problem);

// "more than 200,000 entries", the limit grouped in the current locale's number style.
LocalizedMessage tooManyEntriesProblem(std::int64_t limit = maxListedEntries);

}  // namespace qm::ArchiveInspector
