#include "core/archive/TarArchiveParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/archive/TarArchiveFields.h"
#include "core/base/PrefaultedPages.h"
#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/catalog/NumberFormatting.h"
#include "core/model/ByteCount.h"

namespace qm::TarArchive {

namespace {

constexpr std::size_t tarBlockSize = Parser::blockSize;
constexpr std::uint64_t largestEntrySize = (std::uint64_t{1} << 62) - 1;
constexpr std::size_t nameLengthInProblems = 80;
// Beyond this many entries (48 MiB of them) the list grows as it fills.
constexpr std::uint64_t maxEntriesReserved = 1 << 20;
// Entry lines go to the hasher a few kilobytes at a time: one call for each line of 50-odd bytes
// costs more than hashing it.
constexpr std::size_t linesHashedAtOnce = 8 << 10;
// Past the first stretch, all a small archive fills, the reserved list is made present this many
// entries (256 KiB) at a time: one call in place of a page fault every 64 entries.
constexpr std::size_t entriesPrefaultedAtOnce = 4096;

struct HeaderField {
    std::size_t offset;
    std::size_t width;
};
constexpr HeaderField nameField{0, 100};
constexpr HeaderField sizeField{124, 12};
constexpr HeaderField checksumField{148, 8};
constexpr std::size_t typeFlagOffset = 156;
constexpr HeaderField magicField{257, 6};
constexpr HeaderField prefixField{345, 155};
// An old GNU sparse header ('S') keeps the real size past its first four map entries, with a
// flag saying that extension blocks of further map entries follow the header.
constexpr std::uint8_t gnuSparseFlag = 'S';
constexpr std::size_t gnuSparseExtendedOffset = 482;
constexpr HeaderField gnuSparseRealSizeField{483, 12};
constexpr std::size_t sparseExtensionExtendedOffset = 504;
constexpr std::string_view posixMagic{"ustar\0", 6};

std::uint64_t roundedUpToBlock(std::uint64_t size) { return (size + tarBlockSize - 1) / tarBlockSize * tarBlockSize; }

// A zero-terminated field's bytes before its zero byte (all of them when none).
std::span<const std::uint8_t> zeroTerminated(std::span<const std::uint8_t> bytes) {
    const void* const end = std::memchr(bytes.data(), 0, bytes.size());
    return bytes.first(end == nullptr ? bytes.size()
                                      : static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes.data()));
}

// A zero-terminated text field, decoded with replacement.
std::string textField(std::span<const std::uint8_t> bytes) { return utf8Repaired(zeroTerminated(bytes)); }

std::span<const std::uint8_t> field(Parser::Block block, HeaderField where) {
    return block.subspan(where.offset, where.width);
}

// Whether the header joins a prefix field before its name: a POSIX header whose prefix is set.
bool hasPathPrefix(Parser::Block block) {
    const auto magic = field(block, magicField);
    return std::equal(magic.begin(), magic.end(), posixMagic.begin(), posixMagic.end()) &&
           block[prefixField.offset] != 0;
}

// The entry name a header gives: its name field, after the prefix field in a POSIX header.
std::string headerPath(Parser::Block block) {
    std::string name = textField(field(block, nameField));
    if (!hasPathPrefix(block)) {
        return name;
    }
    std::string path = textField(field(block, prefixField));
    path += '/';
    path += name;
    return path;
}

// The header's name field when it is the whole entry path, ASCII and already normal, as most
// are: it needs no repair and no normalising. Nothing otherwise.
std::optional<std::string_view> plainHeaderPath(Parser::Block block) {
    if (hasPathPrefix(block)) {
        return std::nullopt;
    }
    const auto name = zeroTerminated(field(block, nameField));
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    if (!isPlainNormalEntryPath(text)) {
        return std::nullopt;
    }
    return text;
}

// The sum of a header block's bytes, taken without a branch per byte so that the loop runs on
// vector instructions; the one pass tells the all-zero end block apart too. 256 bytes sum to at
// most 65,280, so each half adds up in 16-bit lanes: twice the bytes a step of 32-bit sums takes.
std::uint32_t blockSum(Parser::Block block) {
    std::uint32_t sum = 0;
    for (const auto half : {block.first<tarBlockSize / 2>(), block.last<tarBlockSize / 2>()}) {
        std::uint16_t halfSum = 0;
        for (const std::uint8_t byte : half) {
            halfSum = static_cast<std::uint16_t>(halfSum + byte);
        }
        sum += halfSum;
    }
    return sum;
}

// Accepts the stored checksum when it equals the sum of the block's bytes, with the checksum
// field counted as spaces, taken as unsigned bytes or, as some old writers did, signed bytes.
bool checksumMatches(Parser::Block block, std::uint32_t sum, std::uint64_t stored) {
    const auto checksum = field(block, checksumField);
    std::int64_t unsignedSum = sum;
    for (const std::uint8_t byte : checksum) {
        unsignedSum += std::int64_t{' '} - byte;
    }
    if (stored == static_cast<std::uint64_t>(unsignedSum)) {
        return true;
    }
    // Read as signed, each byte of 0x80 and above outside the checksum field counts 256 less.
    const auto isHigh = [](std::uint8_t byte) { return byte >= 0x80; };
    const auto highBytes =
        std::count_if(block.begin(), block.end(), isHigh) - std::count_if(checksum.begin(), checksum.end(), isHigh);
    const std::int64_t signedSum = unsignedSum - 256 * static_cast<std::int64_t>(highBytes);
    return signedSum >= 0 && stored == static_cast<std::uint64_t>(signedSum);
}

std::optional<EntryKind> entryKind(std::uint8_t flag) {
    switch (flag) {
        case 0:
        case '0':
        case '7':
        case gnuSparseFlag:
            return EntryKind::file;
        case '1':
            return EntryKind::hardLink;
        case '2':
            return EntryKind::symlink;
        case '3':
        case '4':
        case '6':
            return EntryKind::other;
        case '5':
            return EntryKind::directory;
        default:
            return std::nullopt;
    }
}

bool isMetadataRecord(std::uint8_t flag) { return flag == 'K' || flag == 'L' || flag == 'g' || flag == 'x'; }

// The byte read as one code point from 0 to 255, written as UTF-8.
std::string characterOfByte(std::uint8_t byte) {
    if (byte < 0x80) {
        return std::string(1, static_cast<char>(byte));
    }
    return {static_cast<char>(0xc0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3f))};
}

// The pax keys that give a sparse file's real size: GNU's formats 0.x and 1.0, and star's.
bool isSparseRealSizeKey(std::string_view key) {
    return key == "GNU.sparse.size" || key == "GNU.sparse.realsize" || key == "SCHILY.realsize";
}

}  // namespace

Parser::Parser(Limits limits) : limits_(limits) {
    // Room for every entry the limit allows, taken at once: pages no entry reaches cost address
    // space only, and the list is never copied to a larger one, whose new pages would all fault.
    const auto most = static_cast<std::uint64_t>(std::max<std::int64_t>(limits.maxEntries, 0)) + 1;
    listing_.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(most, maxEntriesReserved)));
    prefaultedEntries_ = std::min(listing_.entries.capacity(), entriesPrefaultedAtOnce);
    lines_.reserve(linesHashedAtOnce + 256);
}

void Parser::feed(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || hasProblem()) {
        return;
    }
    const bool withinLimit =
        expanded_ <= limits_.maxExpandedBytes && bytes.size() <= limits_.maxExpandedBytes - expanded_;
    expanded_ += std::min<std::uint64_t>(bytes.size(), UINT64_MAX - expanded_);
    if (!withinLimit) {
        fail(L::core::archive::problemExpandsTooLarge(ByteCount{limits_.maxExpandedBytes}.decimalText()));
        return;
    }
    if (isDone_) {
        return;
    }
    while (!bytes.empty() && !isDone_) {
        if (skip_ > 0) {
            const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), skip_));
            skip_ -= passed;
            bytes = bytes.subspan(passed);
        } else if (collect_) {
            const auto taken = static_cast<std::size_t>(
                std::min<std::uint64_t>(bytes.size(), collect_->total - collect_->data.size()));
            collect_->data.insert(collect_->data.end(), bytes.begin(),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            bytes = bytes.subspan(taken);
            if (collect_->data.size() == collect_->total) {
                const MetadataRecord record = std::move(*collect_);
                collect_.reset();
                const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(record.data.size(), record.size));
                applyMetadata(record.type, std::span(record.data).first(length));
            }
        } else if (headerFill_ == 0 && bytes.size() >= tarBlockSize) {
            const Block block = bytes.first<tarBlockSize>();
            bytes = bytes.subspan(tarBlockSize);
            readHeader(block);
        } else {
            const std::size_t taken = std::min(bytes.size(), tarBlockSize - headerFill_);
            std::copy_n(bytes.begin(), taken, header_.begin() + static_cast<std::ptrdiff_t>(headerFill_));
            headerFill_ += taken;
            bytes = bytes.subspan(taken);
            if (headerFill_ == tarBlockSize) {
                headerFill_ = 0;
                readHeader(header_);
            }
        }
    }
}

void Parser::readHeader(Block block) {
    if (sparseExtensions_) {
        // A block of an old GNU sparse file's map: the last one clears its flag, and the data follows.
        if (block[sparseExtensionExtendedOffset] == 0) {
            sparseExtensions_ = false;
            skip_ = std::exchange(skipAfterExtensions_, 0);
        }
        return;
    }
    const std::uint32_t sum = blockSum(block);
    if (sum == 0) {
        isDone_ = true;
        return;
    }
    const auto checksum = parseNumericField(block, checksumField.offset, checksumField.width);
    if (!checksum || !checksumMatches(block, sum, *checksum)) {
        fail(L::core::archive::problemEntryHeaderDamaged());
        return;
    }
    const auto size = parseNumericField(block, sizeField.offset, sizeField.width);
    if (!size) {
        fail(L::core::archive::problemEntryHeaderDamaged());
        return;
    }
    const std::uint8_t flag = block[typeFlagOffset];
    if (isMetadataRecord(flag)) {
        if (*size > static_cast<std::uint64_t>(limits_.maxMetadataBytes)) {
            fail(L::core::archive::problemMetadataTooLarge(std::to_string(limits_.maxMetadataBytes)));
            return;
        }
        if (*size == 0) {
            applyMetadata(flag, {});
            return;
        }
        collect_ = MetadataRecord{flag, *size, roundedUpToBlock(*size), {}};
        return;
    }
    const auto kind = entryKind(flag);
    if (!kind) {
        fail(L::core::archive::problemUnsupportedEntryType(characterOfByte(flag)));
        return;
    }
    if (flag == gnuSparseFlag && !nextRealSize_) {
        nextRealSize_ = parseNumericField(block, gnuSparseRealSizeField.offset, gnuSparseRealSizeField.width);
        if (!nextRealSize_) {
            fail(L::core::archive::problemEntryHeaderDamaged());
            return;
        }
    }
    readEntry(*kind, block, *size);
    if (flag == gnuSparseFlag && block[gnuSparseExtendedOffset] != 0 && !isDone_) {
        sparseExtensions_ = true;
        skipAfterExtensions_ = std::exchange(skip_, 0);
    }
}

void Parser::readEntry(EntryKind kind, Block block, std::uint64_t headerSize) {
    if (nextSparseName_) {
        nextPath_ = std::exchange(nextSparseName_, std::nullopt);
    }
    auto normalPath = entryPath(block);
    // A sparse file lists its real size and stores less: only its stored data is passed over.
    const std::uint64_t stored = nextSize_.value_or(headerSize);
    const std::uint64_t size = nextRealSize_.value_or(stored);
    nextPath_.reset();
    nextSize_.reset();
    nextRealSize_.reset();
    if (!normalPath) {
        return;
    }
    EntryPath& path = *normalPath;
    if (path.empty()) {
        if (kind != EntryKind::directory) {
            fail(L::core::archive::problemEntryWithoutName());
            return;
        }
    } else {
        appendEntry(Entry{std::move(path), kind, size});
        if (isDone_) {
            return;
        }
    }
    if (size > largestEntrySize || stored > largestEntrySize) {
        fail(L::core::archive::problemEntryTooLarge());
        return;
    }
    skip_ = roundedUpToBlock(stored);
}

std::optional<EntryPath> Parser::entryPath(Block block) {
    if (!nextPath_) {
        if (const auto plain = plainHeaderPath(block)) {
            return EntryPath(*plain);
        }
    }
    const std::string path = nextPath_ ? std::move(*nextPath_) : headerPath(block);
    if (isNormalEntryPath(path)) {
        return EntryPath(path);
    }
    const auto normalized = normalizedEntryPath(path);
    if (!normalized) {
        fail(L::core::archive::problemEntryNameLeavesArchive(leadingCharacters(path, nameLengthInProblems)));
        return std::nullopt;
    }
    return EntryPath(*normalized);
}

void Parser::appendEntry(Entry entry) {
    std::array<char, 20> digits{};
    char* const digitsEnd = std::to_chars(digits.data(), digits.data() + digits.size(), entry.size).ptr;
    lines_ += entry.path.view();
    lines_ += '\0';
    lines_ += json::rawValue(entry.kind);
    lines_ += '\0';
    lines_.append(digits.data(), digitsEnd);
    lines_ += '\n';
    if (lines_.size() >= linesHashedAtOnce) {
        hashPendingLines();
    }
    if (listing_.entries.size() == prefaultedEntries_) {
        prefaultNextEntries();
    }
    listing_.entries.push_back(std::move(entry));
    if (static_cast<std::int64_t>(listing_.entries.size()) > limits_.maxEntries) {
        fail(L::core::archive::problemTooManyEntries(currentNumberFormatter()->grouped(limits_.maxEntries)));
    }
}

void Parser::prefaultNextEntries() {
    const std::size_t filled = listing_.entries.size();
    const std::size_t count = std::min(listing_.entries.capacity() - filled, entriesPrefaultedAtOnce);
    prefaultPages(listing_.entries.data() + filled, count * sizeof(Entry));
    prefaultedEntries_ = filled + count;
}

void Parser::hashPendingLines() {
    hasher_.update(lines_.data(), lines_.size());
    lines_.clear();
}

void Parser::applyMetadata(std::uint8_t type, std::span<const std::uint8_t> bytes) {
    if (type == 'L') {
        std::string name = textField(bytes);
        if (name.empty()) {
            fail(L::core::archive::problemEmptyLongName());
            return;
        }
        nextPath_ = std::move(name);
    } else if (type == 'x' || type == 'g') {
        applyPaxRecords(type, bytes);
    }
    // A GNU long link name ("K") only names a link target, which the listing does not record.
}

void Parser::applyPaxRecords(std::uint8_t type, std::span<const std::uint8_t> bytes) {
    const auto records = parsePaxRecords(bytes);
    if (!records) {
        fail(L::core::archive::problemPaxHeaderDamaged());
        return;
    }
    if (type == 'g') {
        for (const auto& [key, value] : *records) {
            if (key == "path" || key == "linkpath" || key == "size") {
                fail(L::core::archive::problemGlobalPaxHeader(key));
                return;
            }
        }
        return;
    }
    // The other sparse keys (GNU.sparse.map, .offset, .numbytes, .major and the rest) describe
    // where the stored data lies in the file, which a listing does not need.
    for (const auto& [key, value] : *records) {
        const bool sparseName = key == "GNU.sparse.name";
        if (key == "path" || sparseName) {
            if (value.empty() || value.find('\0') != std::string::npos) {
                fail(L::core::archive::problemPaxHeaderDamaged());
                return;
            }
            (sparseName ? nextSparseName_ : nextPath_) = value;
        } else if (key == "size" || isSparseRealSizeKey(key)) {
            const auto size = parseUnsignedDecimal(value);
            if (!size) {
                fail(L::core::archive::problemPaxHeaderDamaged());
                return;
            }
            (key == "size" ? nextSize_ : nextRealSize_) = *size;
        }
    }
}

void Parser::fail(LocalizedMessage problem) {
    if (std::find(listing_.problems.begin(), listing_.problems.end(), problem) == listing_.problems.end()) {
        listing_.problems.push_back(std::move(problem));
    }
    isDone_ = true;
}

Listing Parser::finish() {
    if (!isDone_) {
        fail(L::core::archive::problemEndsBeforeEndMarker());
    }
    hashPendingLines();
    listing_.digest = Sha256::hex(hasher_.finish());
    return std::move(listing_);
}

}  // namespace qm::TarArchive
