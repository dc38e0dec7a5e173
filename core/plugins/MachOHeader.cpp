/*
 * Reads Mach-O headers through a caller's read function and yields processor types or a localized
 * reason. `architectures` probes the start of the data and branches on its magic: a universal file
 * goes to `universal`, which checks the slice table and then hands the slices to `thin`; other
 * data goes straight to `thin`. `thin` walks the load commands with `segmentWithin`, so a program
 * whose segments reach past its region is refused although its headers are intact. The first
 * failed check ends the work, and its reason travels up, wrapped when it came from a slice.
 */
#include "core/plugins/MachOHeader.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/base/ErrnoDescription.h"
#include "core/catalog/L.h"
#include "core/fs/ReadAt.h"

namespace qm::MachOHeader {

namespace {

constexpr std::uint32_t cpuTypeX86_64 = 0x01000007;
constexpr std::uint32_t cpuTypeArm64 = 0x0100000C;
// The bit that marks a 64-bit processor in a cputype: 0x01000007 carries it, plain 7 does not.
constexpr std::uint32_t cpuArchABI64 = 0x01000000;
constexpr std::uint32_t fatMagic = 0xCAFEBABE;
constexpr std::uint32_t fatMagic64 = 0xCAFEBABF;
constexpr std::uint64_t smallestSlice = 28;
// An exponent, not a byte count: 15 allows alignments up to 2^15 = 32768 bytes.
constexpr std::uint32_t largestAlignment = 15;
// Even 32 entries of 32 bytes end at 8 + 1024 = 1032, inside the 4096-byte probe, so the table
// needs no second read.
constexpr std::uint32_t mostSlices = 32;
constexpr std::uint64_t loadCommandHeader = 8;    // cmd and cmdsize
constexpr std::uint32_t segmentCommand = 0x1;     // LC_SEGMENT
constexpr std::uint32_t segmentCommand64 = 0x19;  // LC_SEGMENT_64

// These four readers check no bounds, so callers compare lengths first. The bytes CA FE BA BE give
// 0xCAFEBABE here and 0xBEBAFECA in `little32`.
std::uint32_t big32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           std::uint32_t{bytes[at + 3]};
}

std::uint32_t little32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at + 3]} << 24 | std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at]};
}

std::uint64_t big64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint64_t{big32(bytes, at)} << 32 | big32(bytes, at + 4);
}

std::uint64_t little64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint64_t{little32(bytes, at + 4)} << 32 | little32(bytes, at);
}

struct ThinKind {
    bool is64 = false;
    bool bigEndian = false;
    std::uint64_t headerLength = 0;
};

// Where a segment command's file contents lie: fileoff and filesize, after cmd, cmdsize, the
// 16-byte name and the addresses (32-bit fields in LC_SEGMENT, 64-bit in LC_SEGMENT_64).
struct SegmentFields {
    std::uint64_t fileOffsetAt = 0;
    std::uint64_t commandLength = 0;  // the smallest command that holds both fields
};
// 8 bytes of cmd and cmdsize, 16 of name and two 4-byte addresses put fileoff at 32; two 8-byte
// addresses put it at 40.
constexpr SegmentFields segmentFields{32, 40};
constexpr SegmentFields segmentFields64{40, 56};

// Whether the segment command at `position` of `commands` keeps its file contents within the
// region; a command too short for its fields counts as having an impossible size.
std::optional<bool> segmentWithin(std::span<const std::uint8_t> commands, std::uint64_t position, std::uint64_t cmdsize,
                                  const ThinKind& kind, std::uint64_t regionSize) {
    const std::uint32_t cmd = kind.bigEndian ? big32(commands, static_cast<std::size_t>(position))
                                             : little32(commands, static_cast<std::size_t>(position));
    if (cmd != segmentCommand && cmd != segmentCommand64) return true;
    const SegmentFields fields = cmd == segmentCommand64 ? segmentFields64 : segmentFields;
    // Must precede the reads below: `thin` has checked that cmdsize bytes are present, so this
    // minimum keeps both fields inside the buffer.
    if (cmdsize < fields.commandLength) return std::nullopt;
    const auto at = static_cast<std::size_t>(position + fields.fileOffsetAt);
    std::uint64_t fileOffset = 0;
    std::uint64_t fileSize = 0;
    if (cmd == segmentCommand64) {
        fileOffset = kind.bigEndian ? big64(commands, at) : little64(commands, at);
        fileSize = kind.bigEndian ? big64(commands, at + 8) : little64(commands, at + 8);
    } else {
        fileOffset = kind.bigEndian ? big32(commands, at) : little32(commands, at);
        fileSize = kind.bigEndian ? big32(commands, at + 4) : little32(commands, at + 4);
    }
    // Subtracting after the first test avoids an overflow of fileOffset + fileSize. In a region of
    // 1000 bytes, offset 900 with size 101 fails, while offset 1000 with size 0 passes.
    return fileOffset <= regionSize && fileSize <= regionSize - fileOffset;
}

// Expects the magic read as little-endian, so the byte-swapped constants mean a big-endian header.
// A 64-bit header is four bytes longer than a 32-bit one.
std::optional<ThinKind> thinKind(std::uint32_t magic) {
    switch (magic) {
        case 0xFEEDFACE:
            return ThinKind{false, false, 28};
        case 0xFEEDFACF:
            return ThinKind{true, false, 32};
        case 0xCEFAEDFE:
            return ThinKind{false, true, 28};
        case 0xCFFAEDFE:
            return ThinKind{true, true, 32};
        default:
            return std::nullopt;
    }
}

// One entry of a universal header, its numbers widened to 64 bits.
struct Slice {
    std::uint32_t cputype = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t align = 0;
};

// Table entries are big-endian whatever the byte order of the slice itself. The four bytes after
// cputype are skipped; 8-byte offset and size fields move align from 16 to 24.
Slice sliceAt(std::span<const std::uint8_t> probe, std::size_t at, bool is64) {
    if (is64) return {big32(probe, at), big64(probe, at + 8), big64(probe, at + 16), big32(probe, at + 24)};
    return {big32(probe, at), big32(probe, at + 8), big32(probe, at + 12), big32(probe, at + 16)};
}

// The exponent is checked first, because shifting by 64 or more is undefined. A slice may not
// start inside the header or table: with two 20-byte entries entriesEnd is 48, so offset 40 fails.
bool liesInside(const Slice& slice, std::uint64_t entriesEnd, std::uint64_t fileSize) {
    if (slice.align > largestAlignment) return false;
    const std::uint64_t alignment = std::uint64_t{1} << slice.align;
    return slice.offset >= entriesEnd && slice.offset % alignment == 0 && slice.size >= smallestSlice &&
           slice.offset <= fileSize && slice.size <= fileSize - slice.offset;
}

}  // namespace

BinaryArchitecture fromCPUType(std::uint32_t cputype) {
    if (cputype == cpuTypeArm64) return BinaryArchitecture::arm64;
    if (cputype == cpuTypeX86_64) return BinaryArchitecture::x86_64;
    return BinaryArchitecture::other;
}

BinaryArchitectures architectures(std::uint64_t size, const ReadFunction& read) {
    const auto probe = read(0, probeLength);
    if (!probe || probe->size() < 8) return {BinaryArchitectures::Unknown{L::plugins::machOTooShort()}};
    const std::uint32_t magic = big32(*probe, 0);
    if (magic == fatMagic || magic == fatMagic64) {
        auto slices = universal(*probe, magic == fatMagic64, size, read);
        if (auto* reason = std::get_if<LocalizedMessage>(&slices)) return {BinaryArchitectures::Unknown{*reason}};
        return {BinaryArchitectures::Known{std::get<BinaryArchitectureSet>(slices)}};
    }
    auto header = thin(0, size, read);
    if (auto* reason = std::get_if<LocalizedMessage>(&header)) return {BinaryArchitectures::Unknown{*reason}};
    return {BinaryArchitectures::Known{{fromCPUType(std::get<std::uint32_t>(header))}}};
}

std::variant<std::uint32_t, LocalizedMessage> thin(std::uint64_t offset, std::uint64_t regionSize,
                                                   const ReadFunction& read) {
    const auto header = read(offset, thinHeaderReadLength);
    if (!header || header->size() < 4) return L::plugins::machOTooShort();
    const auto kind = thinKind(little32(*header, 0));
    if (!kind) return L::plugins::machONotMachO();
    // Guarantees at least 28 bytes, enough for the fields up to offset 20. regionSize is tested
    // too, because the 32-byte read can run past the end of a small slice.
    if (header->size() < kind->headerLength || regionSize < kind->headerLength)
        return L::plugins::machOHeaderCutShort();

    const auto field = [&](std::size_t at) { return kind->bigEndian ? big32(*header, at) : little32(*header, at); };
    const std::uint32_t cputype = field(4);
    const std::uint32_t filetype = field(12);
    const std::uint64_t ncmds = field(16);
    const std::uint64_t sizeofcmds = field(20);

    if (((cputype & cpuArchABI64) != 0) != kind->is64) return L::plugins::machOWordSize();
    if (std::ranges::find(loadableFileTypes, filetype) == loadableFileTypes.end()) {
        return L::plugins::machONotLoadable(filetype);
    }
    // Each command takes at least 8 bytes, so 10 commands need 80. Both numbers come from 32-bit
    // fields, so the 64-bit product cannot overflow.
    if (ncmds == 0 || sizeofcmds < loadCommandHeader * ncmds) return L::plugins::machONoLoadCommands();
    if (kind->headerLength + sizeofcmds > regionSize) return L::plugins::machOCommandsPastEnd();
    if (sizeofcmds > maxLoadCommandsBytes)
        return L::plugins::machOCommandsTooLarge(std::to_string(maxLoadCommandsBytes / 1024));

    const auto commands = read(offset + kind->headerLength, sizeofcmds);
    // A short read is refused as well, since the walk below indexes up to sizeofcmds.
    if (!commands || commands->size() != sizeofcmds) return L::plugins::machOCommandsUnreadable();
    std::uint64_t position = 0;
    for (std::uint64_t index = 0; index < ncmds; ++index) {
        if (position + loadCommandHeader > sizeofcmds) return L::plugins::machOCommandsPastDeclared();
        const std::size_t at = static_cast<std::size_t>(position) + 4;
        const std::uint64_t cmdsize = kind->bigEndian ? big32(*commands, at) : little32(*commands, at);
        // The lower bound makes the walk advance; the upper bound keeps position from passing
        // sizeofcmds, so this subtraction cannot wrap.
        if (cmdsize < loadCommandHeader || cmdsize > sizeofcmds - position) {
            return L::plugins::machOImpossibleCommandSize();
        }
        // A program cut short (half copied) keeps its headers; its segments then reach past it.
        const auto within = segmentWithin(*commands, position, cmdsize, *kind, regionSize);
        if (!within) return L::plugins::machOImpossibleCommandSize();
        if (!*within) return L::plugins::machOSegmentPastEnd();
        position += cmdsize;
    }
    return cputype;
}

std::variant<BinaryArchitectureSet, LocalizedMessage> universal(std::span<const std::uint8_t> probe, bool is64,
                                                                std::uint64_t fileSize, const ReadFunction& read) {
    if (probe.size() < 8) return L::plugins::machOUniversalCutShort();
    const std::uint32_t count = big32(probe, 4);
    // Java class files begin with the same four bytes as a 32-bit universal header; their version
    // number, such as 52, lands here and exceeds the limit.
    if (count < 1 || count > mostSlices) return L::plugins::machOImplausibleSliceCount(count);
    const std::uint64_t entrySize = is64 ? 32 : 20;
    const std::uint64_t entriesEnd = 8 + std::uint64_t{count} * entrySize;
    if (probe.size() < entriesEnd) return L::plugins::machOUniversalCutShort();

    std::vector<Slice> slices;
    for (std::uint32_t index = 0; index < count; ++index) {
        const Slice slice = sliceAt(probe, static_cast<std::size_t>(8 + index * entrySize), is64);
        if (!liesInside(slice, entriesEnd, fileSize)) return L::plugins::machOSliceOutside();
        slices.push_back(slice);
    }
    // Once sorted, only neighbours need comparing, and `liesInside` has kept each sum within
    // fileSize. Slices that merely touch pass: 4096 + 1000 followed by 5096. The unsorted list
    // keeps table order for the loop below.
    std::vector<Slice> byOffset = slices;
    std::ranges::stable_sort(byOffset, {}, &Slice::offset);
    for (std::size_t index = 1; index < byOffset.size(); ++index) {
        const Slice& previous = byOffset[index - 1];
        if (byOffset[index].offset < previous.offset + previous.size) return L::plugins::machOSlicesOverlap();
    }

    BinaryArchitectureSet found;
    for (const Slice& slice : slices) {
        auto header = thin(slice.offset, slice.size, read);
        if (auto* reason = std::get_if<LocalizedMessage>(&header)) return L::plugins::machOSliceUnusable(*reason);
        const std::uint32_t cputype = std::get<std::uint32_t>(header);
        // Compares the full cputype before it is mapped, since two different processors could both
        // map to `other` and look equal.
        if (cputype != slice.cputype) return L::plugins::machOSliceWrongProcessor();
        found.insert(fromCPUType(cputype));
    }
    return found;
}

bool isIntelOnly(const BinaryArchitectures& architectures) {
    const auto* known = std::get_if<BinaryArchitectures::Known>(&architectures.value);
    return known && known->architectures.contains(BinaryArchitecture::x86_64) &&
           !known->architectures.contains(BinaryArchitecture::arm64);
}

// `error` is captured by reference and written only when a read fails; a later successful read
// does not clear it.
ReadFunction readFromDescriptor(int fd, std::optional<std::string>& error) {
    return [fd, &error](std::uint64_t offset, std::uint64_t length) -> std::optional<Bytes> {
        if (length == 0) return Bytes{};
        constexpr auto largestOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        Bytes bytes(static_cast<std::size_t>(length));
        const ssize_t count = readAt(fd, bytes.data(), bytes.size(), std::min(offset, largestOffset));
        if (count < 0) {
            error = errnoDescription(errno);
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(count));
        return bytes;
    };
}

// An offset at or past the end gives empty bytes, not none. The length is capped before it is
// added, so the sum cannot overflow: offset 90 and length 32 in 100 bytes give 10 bytes.
ReadFunction readFromBytes(std::span<const std::uint8_t> bytes) {
    return [bytes](std::uint64_t offset, std::uint64_t length) -> std::optional<Bytes> {
        if (offset >= bytes.size()) return Bytes{};
        const std::uint64_t end = offset + std::min<std::uint64_t>(length, bytes.size() - offset);
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
    };
}

}  // namespace qm::MachOHeader
