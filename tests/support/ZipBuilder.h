#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// Builds ZIP archives byte by byte, so each test shows the records it needs, bent or damaged
// ones included: local headers with their data, the central directory, optionally the ZIP64
// end record and locator, and the end record.
//
//   ZipBuilder zip;
//   zip.add("a.txt", "hello");
//   zip.add("inner.zip", inner.bytes(), ZipBuilder::Compression::deflated).flags = 0x0040;
//   zip.end().comment = "note";
//   const std::string bytes = zip.bytes();
class ZipBuilder {
public:
    enum class Compression { stored, deflated };

    struct Entry {
        std::string name;
        std::string content;  // the uncompressed bytes
        Compression compression = Compression::stored;
        std::uint16_t flags = 0;
        // Written in place of what the content and compression give.
        std::optional<std::uint16_t> method;
        std::optional<std::uint32_t> crc;
        std::optional<std::uint32_t> compressedSizeField;
        std::optional<std::uint32_t> uncompressedSizeField;
        // Sizes and local header offset written as 0xFFFFFFFF, with a ZIP64 extra block (first in
        // the extra field) that supplies them.
        bool zip64 = false;
        // Further extra field bytes, after any ZIP64 block, as they are (see extraBlock).
        std::string extra;
        std::string comment;
        std::uint32_t centralSignature = 0x02014b50;
    };

    struct End {
        std::uint16_t diskNumber = 0;
        std::uint16_t directoryDisk = 0;
        // Written in place of the true values.
        std::optional<std::uint16_t> entryCount;
        std::optional<std::uint32_t> directorySize;
        std::optional<std::uint32_t> directoryOffset;
        std::string comment;
        // A ZIP64 end record and locator before the end record, whose count, size and offset
        // then read 0xFFFF, 0xFFFFFFFF and 0xFFFFFFFF unless set above.
        bool zip64 = false;
        bool zip64Locator = true;
        std::optional<std::uint64_t> zip64EntryCount;
        std::optional<std::uint64_t> zip64DirectorySize;
    };

    // Appends an entry and returns it for adjustments before bytes() is called.
    Entry& add(std::string name, std::string content = {}, Compression compression = Compression::stored);
    End& end() { return end_; }
    // Bytes written before the first local header.
    ZipBuilder& prefix(std::string bytes);

    std::string bytes() const;
    std::vector<std::uint8_t> data() const;
    // Writes bytes() to a new file at `path`; returns the path.
    std::filesystem::path writeTo(const std::filesystem::path& path) const;

    // One extra field block: the id, the data's length and the data.
    static std::string extraBlock(std::uint16_t id, std::string_view data);
    // Little-endian bytes of a value, for hand-made fields.
    static std::string le16(std::uint16_t value);
    static std::string le32(std::uint32_t value);
    static std::string le64(std::uint64_t value);
    // Raw DEFLATE data of `content` (no zlib or gzip wrapper).
    static std::string deflated(std::string_view content);

private:
    std::string prefix_;
    std::deque<Entry> entries_;  // a deque, so a returned entry stays valid while more are added
    End end_;
};

}  // namespace qm::testing
