/*
 * Assembles a ZIP archive in memory from the entries and end settings collected so far. bytes()
 * walks the entries once, appending each local header and its data to the archive while the
 * matching central directory record gathers in a second string, which follows after the last
 * entry. Offsets are read from the archive's length just before a record is appended, so the order
 * of the appends is what makes them right. data() and writeTo() both build on bytes(), which
 * leaves the builder unchanged.
 */
#include "support/ZipBuilder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace qm::testing {
namespace {

constexpr std::uint32_t zip64Value = 0xFFFFFFFF;

// An explicit method changes only the number in the headers; the data still follows `compression`,
// so the two can disagree.
std::uint16_t methodOf(const ZipBuilder::Entry& entry) {
    if (entry.method) return *entry.method;
    return entry.compression == ZipBuilder::Compression::deflated ? 8 : 0;
}

std::uint32_t crcOf(std::string_view content) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

}  // namespace

ZipBuilder::Entry& ZipBuilder::add(std::string name, std::string content, Compression compression) {
    Entry entry;
    entry.name = std::move(name);
    entry.content = std::move(content);
    entry.compression = compression;
    return entries_.emplace_back(std::move(entry));
}

ZipBuilder& ZipBuilder::prefix(std::string bytes) {
    prefix_ = std::move(bytes);
    return *this;
}

std::string ZipBuilder::bytes() const {
    std::string archive = prefix_;
    std::string directory;
    for (const Entry& entry : entries_) {
        const std::string stored = entry.compression == Compression::deflated ? deflated(entry.content) : entry.content;
        // The prefix counts too: after a 10-byte prefix the first entry's offset is 10.
        const std::uint64_t offset = archive.size();
        // The checksum is taken over the uncompressed content, also for deflated entries.
        const std::uint32_t crc = entry.crc.value_or(crcOf(entry.content));
        // `zip64` wins over the two size overrides, which then have no effect.
        const std::uint32_t compressedSize =
            entry.zip64 ? zip64Value : entry.compressedSizeField.value_or(static_cast<std::uint32_t>(stored.size()));
        const std::uint32_t uncompressedSize =
            entry.zip64 ? zip64Value
                        : entry.uncompressedSizeField.value_or(static_cast<std::uint32_t>(entry.content.size()));

        // The extra length is 0 here: the ZIP64 block and `entry.extra` go into the central record
        // only.
        archive += le32(0x04034b50) + le16(20) + le16(entry.flags) + le16(methodOf(entry)) + le32(0) + le32(crc) +
                   le32(compressedSize) + le32(uncompressedSize) + le16(static_cast<std::uint16_t>(entry.name.size())) +
                   le16(0) + entry.name + stored;

        std::string extra;
        if (entry.zip64) {
            // The format fixes this order: uncompressed size, compressed size, offset. Three
            // 8-byte values and the 4-byte block header make 28 bytes.
            extra = extraBlock(0x0001, le64(entry.content.size()) + le64(stored.size()) + le64(offset));
        }
        extra += entry.extra;
        const std::uint32_t localOffset = entry.zip64 ? zip64Value : static_cast<std::uint32_t>(offset);
        // Name, extra field and comment must each stay below 65536 bytes, since their lengths are
        // written in 16 bits.
        directory += le32(entry.centralSignature) + le16(45) + le16(20) + le16(entry.flags) + le16(methodOf(entry)) +
                     le32(0) + le32(crc) + le32(compressedSize) + le32(uncompressedSize) +
                     le16(static_cast<std::uint16_t>(entry.name.size())) +
                     le16(static_cast<std::uint16_t>(extra.size())) +
                     le16(static_cast<std::uint16_t>(entry.comment.size())) + le16(0) + le16(0) + le32(0) +
                     le32(localOffset) + entry.name + extra + entry.comment;
    }

    const std::uint64_t directoryOffset = archive.size();
    archive += directory;
    const std::uint64_t count = entries_.size();
    if (end_.zip64) {
        const std::uint64_t recordOffset = archive.size();
        // 44 is the length of what follows this size field: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8. The
        // first count, for this disk, stays true; an override changes only the total.
        archive += le32(0x06064b50) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) + le64(count) +
                   le64(end_.zip64EntryCount.value_or(count)) +
                   le64(end_.zip64DirectorySize.value_or(directory.size())) + le64(directoryOffset);
        // Without the locator the ZIP64 record is still written, but nothing points to it.
        if (end_.zip64Locator) archive += le32(0x07064b50) + le32(0) + le64(recordOffset) + le32(1);
    }
    const auto entryCount = end_.entryCount.value_or(end_.zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    const auto directorySize =
        end_.directorySize.value_or(end_.zip64 ? zip64Value : static_cast<std::uint32_t>(directory.size()));
    const auto offset =
        end_.directoryOffset.value_or(end_.zip64 ? zip64Value : static_cast<std::uint32_t>(directoryOffset));
    // One count fills both fields, entries on this disk and entries in total, so an override
    // changes the two together.
    archive += le32(0x06054b50) + le16(end_.diskNumber) + le16(end_.directoryDisk) + le16(entryCount) +
               le16(entryCount) + le32(directorySize) + le32(offset) +
               le16(static_cast<std::uint16_t>(end_.comment.size())) + end_.comment;
    return archive;
}

std::vector<std::uint8_t> ZipBuilder::data() const {
    const std::string archive = bytes();
    return std::vector<std::uint8_t>(archive.begin(), archive.end());
}

std::filesystem::path ZipBuilder::writeTo(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string archive = bytes();
    file.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    // A failed open sets the stream's fail state, which the write does not clear, so it is caught
    // here as well.
    if (!file) throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string ZipBuilder::extraBlock(std::uint16_t id, std::string_view data) {
    return le16(id) + le16(static_cast<std::uint16_t>(data.size())) + std::string(data);
}

// Low byte first: 20 becomes 14 00 in hex. The braces build the string from two chars, so zero
// bytes are kept.
std::string ZipBuilder::le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The low half goes first, so 0x04034b50 becomes 50 4B 03 04.
std::string ZipBuilder::le32(std::uint32_t value) {
    return le16(static_cast<std::uint16_t>(value & 0xFFFF)) + le16(static_cast<std::uint16_t>(value >> 16));
}

std::string ZipBuilder::le64(std::uint64_t value) {
    return le32(static_cast<std::uint32_t>(value & 0xFFFFFFFF)) + le32(static_cast<std::uint32_t>(value >> 32));
}

std::string ZipBuilder::deflated(std::string_view content) {
    z_stream stream{};
    // Negative window bits ask zlib for raw DEFLATE, without header or trailer, as ZIP entries
    // hold it.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives an upper limit for the output, so a single call with Z_FINISH can
    // complete; the string is trimmed to the real length afterwards.
    std::string output(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    // Comes before the check, so that zlib's memory is released even when the next line throws.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return output;
}

}  // namespace qm::testing
