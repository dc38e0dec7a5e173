#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ArchiveInspector {

// Uncompressed size and CRC-32 of archive entries by name, holding no name of its own: each
// record keeps the position of its entry in a listing's entries, and a table of those records,
// hashed by name, finds them there. Every call is given the same entries the records were made
// from (they may have grown since).
class EntryValueIndex {
public:
    struct Values {
        std::uint64_t size = 0;
        std::uint32_t crc = 0;

        bool operator==(const Values&) const = default;
    };

    // Records the values of entries[position]; a name recorded before gets the later position
    // and values.
    void record(const std::vector<std::string>& entries, std::size_t position, Values values);
    std::optional<Values> find(const std::vector<std::string>& entries, std::string_view name) const;
    // The number of distinct names recorded.
    std::size_t count() const { return records_.size(); }
    void reserve(std::size_t count) { records_.reserve(count); }

    // Equal when the same positions were recorded with the same values in the same order.
    bool operator==(const EntryValueIndex& other) const { return records_ == other.records_; }

private:
    struct Record {
        std::size_t position = 0;
        Values values;

        bool operator==(const Record&) const = default;
    };

    // The slot holding the record for `name`, or the free slot where it belongs.
    std::size_t slotOf(const std::vector<std::string>& entries, std::string_view name) const;
    void grow(const std::vector<std::string>& entries);

    std::vector<Record> records_;
    std::vector<std::uint32_t> slots_;  // 1 + the record's index, 0 for free; a power of two long
};

}  // namespace qm::ArchiveInspector
