/*
 * Assembles Mach-O images as byte strings: thin ones with a header and load commands, and
 * universal ones with a table of slices. Each image starts as zeros of the computed length and
 * fields are written in place, so whatever is not set stays zero. Several header values can be
 * overridden separately from the layout, which allows images whose header contradicts their
 * content. universalOf joins the two kinds by wrapping thin images in a table.
 */
#include "support/MachOBuilder.h"

#include <algorithm>

namespace qm::testing {

namespace {

// Overwrites four bytes in place, so `out` must already reach to at + 4. The value 0x1b becomes 00
// 00 00 1B in big-endian order and 1B 00 00 00 otherwise.
void put32(std::string& out, std::size_t at, std::uint32_t value, bool bigEndian) {
    for (int index = 0; index < 4; ++index) {
        const int shift = bigEndian ? 24 - 8 * index : 8 * index;
        out[at + static_cast<std::size_t>(index)] = static_cast<char>((value >> shift) & 0xFF);
    }
}

void put64(std::string& out, std::size_t at, std::uint64_t value) {
    put32(out, at, static_cast<std::uint32_t>(value >> 32), true);
    put32(out, at + 4, static_cast<std::uint32_t>(value), true);
}

// LC_UUID, a command the header reader passes over (a segment's file range it checks).
constexpr std::uint32_t uuidCommand = 0x1b;
constexpr std::uint32_t segmentCommand = 0x1;
constexpr std::uint32_t segmentCommand64 = 0x19;

// The order of the two halves has to change along with the bytes inside them: 0x1122334455667788
// in little-endian order starts with the low half, 88 77 66 55, followed by 44 33 22 11.
void putInByteOrder64(std::string& out, std::size_t at, std::uint64_t value, bool bigEndian) {
    const auto high = static_cast<std::uint32_t>(value >> 32);
    const auto low = static_cast<std::uint32_t>(value);
    put32(out, at, bigEndian ? high : low, bigEndian);
    put32(out, at + 4, bigEndian ? low : high, bigEndian);
}

}  // namespace

std::string ThinMachO::bytes() const {
    const std::size_t headerLength = is64 ? 32 : 28;
    // A command's type and size fields take 8 bytes and are always written, so a smaller stated
    // size still gets 8. Sizes of 0 and 24 occupy 32 bytes together, while the size fields still
    // say 0 and 24.
    const auto occupied = [](std::uint32_t size) { return std::max<std::uint32_t>(size, 8); };
    const std::uint32_t fullSegmentSize = is64 ? 72 : 56;
    const std::uint32_t segmentSize = segmentCommandSize.value_or(fullSegmentSize);
    std::uint32_t commandsLength = 0;
    for (const auto size : commandSizes) commandsLength += occupied(size);
    commandsLength += static_cast<std::uint32_t>(segments.size()) * occupied(segmentSize);
    std::string out(headerLength + commandsLength + trailing, '\0');
    put32(out, 0, is64 ? 0xFEEDFACF : 0xFEEDFACE, bigEndian);
    put32(out, 4, cputype, bigEndian);
    put32(out, 12, filetype, bigEndian);
    // The overrides change only what the header claims; the commands are laid out the same way.
    put32(out, 16, ncmds.value_or(static_cast<std::uint32_t>(commandSizes.size() + segments.size())), bigEndian);
    put32(out, 20, sizeofcmds.value_or(commandsLength), bigEndian);
    std::size_t at = headerLength;
    for (const auto size : commandSizes) {
        put32(out, at, uuidCommand, bigEndian);
        put32(out, at + 4, size, bigEndian);
        at += occupied(size);
    }
    for (const auto& [fileOffset, fileSize] : segments) {
        put32(out, at, is64 ? segmentCommand64 : segmentCommand, bigEndian);
        put32(out, at + 4, segmentSize, bigEndian);
        // A shortened segment command has no room for the file range, and writing it could run
        // into the next command or past the end.
        if (segmentSize >= fullSegmentSize) {
            if (is64) {
                putInByteOrder64(out, at + 40, fileOffset, bigEndian);
                putInByteOrder64(out, at + 48, fileSize, bigEndian);
            } else {
                // The range sits 8 bytes earlier than in the 64-bit form because the two address
                // fields before it are 4 bytes each instead of 8.
                put32(out, at + 32, static_cast<std::uint32_t>(fileOffset), bigEndian);
                put32(out, at + 36, static_cast<std::uint32_t>(fileSize), bigEndian);
            }
        }
        at += occupied(segmentSize);
    }
    return out;
}

// Table and slices are independent: entries are written as given and not compared with the slices,
// so a table may point to places where no slice lies.
std::string universalMachO(const std::vector<FatEntry>& entries,
                           const std::vector<std::pair<std::uint64_t, std::string>>& slices, bool is64) {
    const std::size_t entrySize = is64 ? 32 : 20;
    std::string out(8 + entries.size() * entrySize, '\0');
    put32(out, 0, is64 ? 0xCAFEBABF : 0xCAFEBABE, true);
    put32(out, 4, static_cast<std::uint32_t>(entries.size()), true);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const FatEntry& entry = entries[index];
        const std::size_t at = 8 + index * entrySize;
        put32(out, at, entry.cputype, true);
        if (is64) {
            put64(out, at + 8, entry.offset);
            put64(out, at + 16, entry.size);
            put32(out, at + 24, entry.align, true);
        } else {
            put32(out, at + 8, static_cast<std::uint32_t>(entry.offset), true);
            put32(out, at + 12, static_cast<std::uint32_t>(entry.size), true);
            put32(out, at + 16, entry.align, true);
        }
    }
    for (const auto& [offset, bytes] : slices) {
        // Grows the image only when needed and fills gaps with zeros: a slice of 32 bytes at 4096
        // makes it 4128 bytes long. Where slices overlap, the later one wins.
        if (out.size() < offset + bytes.size()) out.resize(offset + bytes.size(), '\0');
        out.replace(offset, bytes.size(), bytes);
    }
    return out;
}

std::string universalOf(const std::vector<std::uint32_t>& cputypes) {
    std::vector<FatEntry> entries;
    std::vector<std::pair<std::uint64_t, std::string>> slices;
    // Slices start at multiples of 4096, which is 2 to the power of 12, the alignment stated in
    // each entry. Two types land at 4096 and 8192, so each slice has to fit into 4096 bytes.
    std::uint64_t offset = 4096;
    for (const auto cputype : cputypes) {
        const std::string slice = ThinMachO{.cputype = cputype}.bytes();
        entries.push_back({cputype, offset, slice.size(), 12});
        slices.emplace_back(offset, slice);
        offset += 4096;
    }
    return universalMachO(entries, slices);
}

}  // namespace qm::testing
