/*
 * Lists the entries of a ZIP archive from its central directory and goes into ZIP-family archives
 * stored inside it. `listZip` opens and checks the file, `readZipDirectory` sets up the budget,
 * and a `DirectoryReader` finds the directory from the end of the source and walks its records. A
 * nested archive is unpacked into memory and read by a further `DirectoryReader` one level deeper,
 * on the same budget. Problems are gathered in the listing, so the entries read before one are
 * kept.
 */
#include "core/archive/ZipDirectoryReader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveListing.h"
#include "core/archive/InflateDecoder.h"
#include "core/archive/ZipDirectoryWindow.h"
#include "core/archive/ZipEntryName.h"
#include "core/base/FileDescriptor.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"

namespace qm::ArchiveInspector {
namespace {

constexpr std::uint64_t endRecordSize = 22;
constexpr std::uint64_t tailWindow = 65535 + endRecordSize;  // the longest comment and the record
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::uint64_t zip64LocatorSize = 20;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::int64_t zip64RecordSize = 56;  // what is read of the record
constexpr std::uint32_t zip64RecordSignature = 0x06064b50;
constexpr std::uint64_t centralHeaderSize = 46;
constexpr std::uint64_t bytesPerMegabyte = 1048576;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::int64_t localHeaderSize = 30;
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint16_t zip64ExtraID = 0x0001;
constexpr std::uint16_t zip64Count = 0xFFFF;
constexpr std::uint32_t zip64Value = 0xFFFFFFFF;
constexpr std::uint16_t encryptedFlag = 0x0001;
constexpr std::uint16_t strongEncryptionFlag = 0x0040;
constexpr std::uint16_t storedMethod = 0;
constexpr std::uint16_t deflatedMethod = 8;
constexpr std::uint16_t aesMethod = 99;

// Little-endian fields of a buffer; a read that does not lie wholly inside it gives nothing.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint16_t> u16(std::uint64_t position) const {
        if (position > bytes_.size() || bytes_.size() - position < 2) return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[position] | (bytes_[position + 1] << 8));
    }
    std::optional<std::uint32_t> u32(std::uint64_t position) const {
        const auto low = u16(position);
        const auto high = u16(position + 2);
        if (!low || !high) return std::nullopt;
        return static_cast<std::uint32_t>(*low) | (static_cast<std::uint32_t>(*high) << 16);
    }
    std::optional<std::uint64_t> u64(std::uint64_t position) const {
        const auto low = u32(position);
        const auto high = u32(position + 4);
        if (!low || !high) return std::nullopt;
        return static_cast<std::uint64_t>(*low) | (static_cast<std::uint64_t>(*high) << 32);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A file position as the byte source takes it; one beyond the signed range is refused there.
std::int64_t sourcePosition(std::uint64_t position) {
    return position > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? -1
               : static_cast<std::int64_t>(position);
}

// The bytes every nested archive of one listing may still take.
struct NestedBudget {
    std::uint64_t remaining;

    // A refusal leaves the budget as it was, so a smaller archive later on may still fit. What was
    // taken is not given back, even when the entry then cannot be read.
    bool take(std::uint64_t bytes) {
        if (bytes > remaining) return false;
        remaining -= bytes;
        return true;
    }
};

// The fields of a central directory record that the listing uses; positions count from the
// record's first byte.
struct CentralRecord {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    // Held in 64 bits, although the record has 32, so that `applyExtraField` can put the ZIP64
    // values in their place.
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint64_t length = 0;

    static constexpr std::uint64_t nameStart = centralHeaderSize;

    bool isEncrypted() const {
        return (flags & encryptedFlag) != 0 || (flags & strongEncryptionFlag) != 0 || method == aesMethod;
    }
};

// Reads one archive, at the outermost level or nested. It keeps references to the source, limits
// and budget, which must outlive it; `read` sets `shift_` before the walk because `listNested`
// needs it to find local headers.
class DirectoryReader {
public:
    DirectoryReader(const ZipByteSource& source, std::int32_t depth, const ZipLimits& limits, NestedBudget& budget)
        : source_(source), depth_(depth), limits_(limits), budget_(budget) {}

    Listing read() {
        auto located = locateDirectory();
        if (auto* problem = std::get_if<LocalizedMessage>(&located)) return withProblem(std::move(*problem));
        const auto& directory = std::get<Directory>(located);
        shift_ = directory.shift;
        ZipDirectoryWindow window(source_, directory.offset, directory.size);
        Listing listing;
        walk(window, directory.entryCount, listing);
        return listing;
    }

private:
    struct Directory {
        std::uint64_t offset = 0;  // where the directory lies in the source, shift included
        std::uint64_t size = 0;
        std::uint64_t entryCount = 0;
        // Bytes before the archive that its offsets do not count (a self-extracting stub).
        std::uint64_t shift = 0;
    };

    // A region that cannot be read counts as a missing signature, which lets callers probe
    // positions taken from the archive.
    bool hasSignature(std::uint64_t position, std::uint32_t signature) const {
        const auto bytes = source_.read(sourcePosition(position), 4);
        return bytes && Fields(*bytes).u32(0) == signature;
    }

    // The bytes a stub put before the archive when its offsets count from the archive's own
    // start, as unzip works them out: the directory ends where the record after it begins, so
    // the distance between that and where the offsets say it ends. Only taken when the
    // directory is not at its stated place but is at the shifted one.
    std::uint64_t prefixShift(std::uint64_t offset, std::uint64_t bytes, std::uint64_t directoryEnd) const {
        // No gap between the stated end of the directory and `directoryEnd` means no stub. The
        // order of the tests also keeps the subtraction below from wrapping.
        if (bytes == 0 || offset > directoryEnd || directoryEnd - offset <= bytes) return 0;
        // With a 1000-byte stub, a stated offset of 5000, 300 directory bytes and an end at 6300,
        // the shift is 1000 and the directory is looked for at 6000.
        const std::uint64_t shift = directoryEnd - offset - bytes;
        if (hasSignature(offset, centralHeaderSignature) || !hasSignature(offset + shift, centralHeaderSignature)) {
            return 0;
        }
        return shift;
    }

    // The end records and the central directory's bytes, or the problem that stopped the reader.
    std::variant<Directory, LocalizedMessage> locateDirectory() const {
        const std::uint64_t size = source_.size();
        if (size < endRecordSize) return L::core::archive::problemNotZip();
        const std::uint64_t window = std::min(size, tailWindow);
        const auto tail = source_.read(sourcePosition(size - window), sourcePosition(window));
        if (!tail) return L::core::archive::problemCannotRead();
        const Fields tailFields(*tail);

        std::optional<std::uint64_t> endRecord;
        // Searches backwards so that the last signature in the file wins. The start is one too
        // high because the test lowers `position` before the body runs: a 22-byte file starts at 1
        // and tests position 0.
        for (std::uint64_t position = window - endRecordSize + 1; position-- > 0;) {
            if (tailFields.u32(position) == endRecordSignature) {
                endRecord = position;
                break;
            }
        }
        if (!endRecord) return L::core::archive::problemNoCentralDirectory();
        const auto disk = tailFields.u16(*endRecord + 4);
        const auto directoryDisk = tailFields.u16(*endRecord + 6);
        const auto count = tailFields.u16(*endRecord + 10);
        const auto directorySize = tailFields.u32(*endRecord + 12);
        const auto directoryOffset = tailFields.u32(*endRecord + 16);
        if (!disk || !directoryDisk || !count || !directorySize || !directoryOffset) {
            return L::core::archive::problemNoCentralDirectory();
        }
        if (*disk != 0 || *directoryDisk != 0) return L::core::archive::problemMultiPart();

        Directory directory;
        directory.entryCount = *count;
        std::uint64_t bytes = *directorySize;
        std::uint64_t offset = *directoryOffset;
        // Turns the index within the tail into a file position: in 100000 bytes the tail starts at
        // 34443, so a record at index 65535 lies at 99978.
        const std::uint64_t endRecordPosition = size - window + *endRecord;
        std::uint64_t directoryEnd = endRecordPosition;
        // One field at its ceiling is enough to switch over, and then all three values come from
        // the ZIP64 record, also those that fit the short fields.
        if (*count == zip64Count || *directorySize == zip64Value || *directoryOffset == zip64Value) {
            if (endRecordPosition < zip64LocatorSize) return L::core::archive::problemZip64NotFound();
            const std::uint64_t locatorPosition = endRecordPosition - zip64LocatorSize;
            const auto locator =
                source_.read(sourcePosition(locatorPosition), static_cast<std::int64_t>(zip64LocatorSize));
            if (!locator) return L::core::archive::problemZip64NotFound();
            const Fields locatorFields(*locator);
            const auto recordPosition = locatorFields.u64(8);
            if (locatorFields.u32(0) != zip64LocatorSignature || !recordPosition) {
                return L::core::archive::problemZip64NotFound();
            }
            // Behind a stub the record lies later than stated: right before the locator, as
            // writers put it.
            std::uint64_t recordAt = *recordPosition;
            const std::uint64_t recordBeforeLocator =
                locatorPosition - std::min<std::uint64_t>(locatorPosition, zip64RecordSize);
            // The stated position is preferred when it carries the signature. The fallback must
            // lie later, as a stub can only push the record back.
            if (!hasSignature(recordAt, zip64RecordSignature) && recordBeforeLocator > recordAt &&
                hasSignature(recordBeforeLocator, zip64RecordSignature)) {
                recordAt = recordBeforeLocator;
            }
            // Here the directory is followed by the ZIP64 record instead of the end record, so the
            // shift is measured from there.
            directoryEnd = recordAt;
            const auto record = source_.read(sourcePosition(recordAt), zip64RecordSize);
            if (!record) return L::core::archive::problemZip64NotReadable();
            const Fields recordFields(*record);
            const auto count64 = recordFields.u64(32);
            const auto size64 = recordFields.u64(40);
            const auto offset64 = recordFields.u64(48);
            if (recordFields.u32(0) != zip64RecordSignature || !count64 || !size64 || !offset64) {
                return L::core::archive::problemZip64NotReadable();
            }
            // Refused before the walk, as a 64-bit count can be enormous. A 16-bit count is not
            // tested here; `walk` stops when the listing grows past the limit.
            if (*count64 > static_cast<std::uint64_t>(limits_.listedEntries)) {
                return tooManyEntriesProblem(limits_.listedEntries);
            }
            directory.entryCount = *count64;
            bytes = *size64;
            offset = *offset64;
        }

        if (bytes > limits_.centralDirectoryBytes) {
            return L::core::archive::problemCentralDirectoryTooLarge(
                static_cast<std::int32_t>(limits_.centralDirectoryBytes / bytesPerMegabyte));
        }
        directory.shift = prefixShift(offset, bytes, directoryEnd);
        offset += directory.shift;
        if (offset > size || size - offset < bytes) return L::core::archive::problemCentralDirectoryNotReadable();
        directory.offset = offset;
        directory.size = bytes;
        return directory;
    }

    // Reads the fixed part of the record at `position`; nothing when it or its signature does
    // not fit the directory, or it cannot be read.
    static std::optional<CentralRecord> centralRecord(ZipDirectoryWindow& window, std::uint64_t position) {
        const auto fixed = window.bytes(position, centralHeaderSize);
        if (!fixed) return std::nullopt;
        const Fields fields(*fixed);
        const auto signature = fields.u32(0);
        const auto flags = fields.u16(8);
        const auto method = fields.u16(10);
        const auto crc = fields.u32(16);
        const auto compressedSize = fields.u32(20);
        const auto uncompressedSize = fields.u32(24);
        const auto nameLength = fields.u16(28);
        const auto extraLength = fields.u16(30);
        const auto commentLength = fields.u16(32);
        const auto localHeaderOffset = fields.u32(42);
        if (signature != centralHeaderSignature || !flags || !method || !crc || !compressedSize || !uncompressedSize ||
            !nameLength || !extraLength || !commentLength || !localHeaderOffset) {
            return std::nullopt;
        }
        CentralRecord record;
        record.flags = *flags;
        record.method = *method;
        record.crc = *crc;
        record.compressedSize = *compressedSize;
        record.uncompressedSize = *uncompressedSize;
        record.localHeaderOffset = *localHeaderOffset;
        record.nameLength = *nameLength;
        record.extraLength = *extraLength;
        // At most 46 + 3 × 65535 = 196651 bytes, so the sum cannot overflow.
        record.length = centralHeaderSize + *nameLength + *extraLength + *commentLength;
        return record;
    }

    // Takes the 64-bit values of the ZIP64 extra block for the fields that ask for them; false
    // when a block runs past the extra field or is too short for what it must supply.
    static bool applyExtraField(const Fields& fields, CentralRecord& record) {
        const std::uint64_t start = record.nameStart + record.nameLength;
        const std::uint64_t length = record.extraLength;
        // Settled before the loop, since filling in a value changes the field that is tested here.
        const bool needsUncompressed = record.uncompressedSize == zip64Value;
        const bool needsCompressed = record.compressedSize == zip64Value;
        const bool needsOffset = record.localHeaderOffset == zip64Value;
        std::uint64_t position = 0;
        // `position` never passes `length`, because a longer block is refused first, so the
        // difference cannot wrap. Fewer than four bytes left over cannot hold a block header and
        // are ignored.
        while (length - position >= 4) {
            const std::uint16_t id = *fields.u16(start + position);
            const std::uint64_t blockEnd = position + 4 + *fields.u16(start + position + 2);
            if (blockEnd > length) return false;
            if (id == zip64ExtraID) {
                std::uint64_t value = position + 4;
                // The block holds only the values the record asks for, in this fixed order. When
                // just the compressed size and the offset are marked, bytes 4 to 11 of a first
                // block give the former and 12 to 19 the latter.
                for (auto [needed, target] : {std::pair{needsUncompressed, &record.uncompressedSize},
                                              std::pair{needsCompressed, &record.compressedSize},
                                              std::pair{needsOffset, &record.localHeaderOffset}}) {
                    if (!needed) continue;
                    if (blockEnd - value < 8) return false;
                    *target = *fields.u64(start + value);
                    value += 8;
                }
            }
            position = blockEnd;
        }
        return true;
    }

    // Goes through the records in file order, each found by adding the length of the one before. A
    // damaged or unreadable record or the entry limit ends the walk; a nested archive that cannot
    // be opened does not.
    void walk(ZipDirectoryWindow& window, std::uint64_t entryCount, Listing& listing) {
        // Every record takes at least its fixed part, so the bytes bound what a count may claim.
        const auto expected = static_cast<std::size_t>(std::min(entryCount, window.size() / centralHeaderSize));
        listing.entries.reserve(expected);
        if (depth_ == 0) listing.values.reserve(expected);
        std::uint64_t position = 0;
        for (std::uint64_t index = 0; index < entryCount; ++index) {
            auto record = centralRecord(window, position);
            const auto bytes = record ? window.bytes(position, record->length) : std::nullopt;
            if (!bytes) {
                listing.problems.push_back(window.failed() ? L::core::archive::problemCentralDirectoryNotReadable()
                                                           : L::core::archive::problemDamagedStructure());
                return;
            }
            const Fields fields(*bytes);
            listing.entries.push_back(
                zipEntryName(bytes->subspan(CentralRecord::nameStart, record->nameLength), record->flags));
            // Refers to the element in the list, so it holds only until the entries grow or
            // shrink; `listNested` below can make them grow.
            const std::string& name = listing.entries.back();
            if (!applyExtraField(fields, *record)) {
                // The message is made while the name still exists; `pop_back` destroys it.
                auto problem = L::core::archive::problemDamagedEntryMetadata(name);
                listing.entries.pop_back();
                listing.problems.push_back(std::move(problem));
                return;
            }
            const bool encrypted = record->isEncrypted();
            listing.encrypted = listing.encrypted || encrypted;
            if (depth_ == 0) {
                // Comes after the extra field so that the 64-bit size is recorded. The index is
                // passed along because nested names take places in `entries` without recording
                // values.
                listing.recordValues(listing.entries.size() - 1, {record->uncompressedSize, record->crc});
            }
            if (!name.ends_with('/')) {
                const std::string extension = lowercasedExtension(name);
                if (archiveExtensions().contains(extension)) {
                    // An archive that cannot be opened, such as an encrypted one or one of another
                    // format, is passed on as well, so that `listNested` reports it as not
                    // inspected.
                    listNested(*record, listing.entries.size() - 1,
                               zipFamilyExtensions().contains(extension) && !encrypted, listing);
                }
            }
            // Tested after the nested names were added, so they count too. Without nested ones, a
            // limit of 1000 lets the 1001st entry be listed and then stops the walk.
            if (listing.entries.size() > static_cast<std::uint64_t>(limits_.listedEntries)) {
                listing.problems.push_back(tooManyEntriesProblem(limits_.listedEntries));
                return;
            }
            position += record->length;
        }
    }

    // Lists the nested archive of the entry at `entry` behind that entry. The entry's name is
    // copied first: the entries grow meanwhile.
    void listNested(const CentralRecord& record, std::size_t entry, bool openable, Listing& listing) {
        const std::string name = listing.entries[entry];
        std::optional<std::vector<std::uint8_t>> bytes;
        // The budget comes last, so an entry refused for another reason costs nothing. The larger
        // size is charged: 300 compressed bytes that unpack to 1000 take 1000.
        if (openable && depth_ <= deepestDepthOpeningNested && record.uncompressedSize <= limits_.nestedEntryBytes &&
            (record.method == storedMethod || record.method == deflatedMethod) &&
            budget_.take(std::max(record.compressedSize, record.uncompressedSize))) {
            // Local header offsets leave out a stub just as the directory's offset does, hence the
            // shift.
            bytes = readNestedEntry(source_, record.localHeaderOffset + shift_, record.compressedSize,
                                    record.uncompressedSize, record.method, limits_.nestedEntryBytes);
        }
        if (!bytes) {
            listing.problems.push_back(L::core::archive::problemNestedArchiveNotInspected(name));
            return;
        }
        // `bytes` backs the memory source and stays alive until the nested listing is complete.
        // The budget is handed on by reference, so archives at all depths draw on one amount.
        Listing nested = DirectoryReader(ZipByteSource::memory(*bytes), depth_ + 1, limits_, budget_).read();
        // The nested names already carry their own prefixes, so two levels give a.zip/b.zip/c.txt.
        for (const auto& inner : nested.entries) listing.entries.push_back(name + "/" + inner);
        for (auto& problem : nested.problems) {
            listing.problems.push_back(LocalizedMessage::joined({LocalizedMessage::verbatim(name), problem}, ": "));
        }
        listing.encrypted = listing.encrypted || nested.encrypted;
    }

    const ZipByteSource& source_;
    std::int32_t depth_;
    const ZipLimits& limits_;
    NestedBudget& budget_;
    std::uint64_t shift_ = 0;
};

}  // namespace

Listing listZip(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link as
    // the last path component.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) return withProblem(L::core::archive::problemCannotOpen());
    struct stat status {};
    // Asked of the open descriptor, so the type and size belong to the file that is read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return withProblem(L::core::archive::problemNotRegularFile());
    }
    if (identityFromStat(status).isDataless()) return withProblem(L::core::archive::problemCloudPlaceholder());
    // `fd` stays open until the listing is built, which the file source depends on.
    return readZipDirectory(ZipByteSource::file(fd.get(), static_cast<std::uint64_t>(status.st_size)), 0);
}

Listing readZipDirectory(const ZipByteSource& source, std::int32_t depth, const ZipLimits& limits) {
    NestedBudget budget{limits.nestedBudgetBytes};
    return DirectoryReader(source, depth, limits, budget).read();
}

// Sizes and method come from the caller, here out of the central directory; the local header
// supplies only its signature and the lengths needed to find the data.
std::optional<std::vector<std::uint8_t>> readNestedEntry(const ZipByteSource& source, std::uint64_t localHeaderOffset,
                                                         std::uint64_t compressedSize, std::uint64_t uncompressedSize,
                                                         std::uint16_t method, std::uint64_t maxBytes) {
    const auto header = source.read(sourcePosition(localHeaderOffset), localHeaderSize);
    if (!header) return std::nullopt;
    const Fields fields(*header);
    if (fields.u32(0) != localHeaderSignature) return std::nullopt;
    // Comes before the data is read and the output allocated, so the declared sizes cannot ask for
    // more than the limit.
    if (compressedSize > maxBytes || uncompressedSize > maxBytes) return std::nullopt;
    // The local name and extra field have their own lengths, which may differ from the
    // directory's. A header at 1000 with a name of 8 and 4 extra bytes puts the data at 1042. Both
    // fields lie within the 30 bytes read.
    const std::uint64_t dataStart = localHeaderOffset + localHeaderSize + *fields.u16(26) + *fields.u16(28);
    auto data = source.read(sourcePosition(dataStart), static_cast<std::int64_t>(compressedSize));
    if (!data) return std::nullopt;
    if (method == storedMethod) {
        if (data->size() != uncompressedSize) return std::nullopt;
        return data;
    }
    if (method == deflatedMethod) return inflate(*data, static_cast<std::int64_t>(uncompressedSize));
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> compressed, std::int64_t expectedSize) {
    if (expectedSize <= 0) return std::vector<std::uint8_t>{};
    if (compressed.empty()) return std::nullopt;
    const auto decoder = InflateDecoder::create(InflateDecoder::Framing::raw);
    if (!decoder) return std::nullopt;
    // Allocated once at the declared size and never grown, so the output cannot pass it;
    // `readNestedEntry` bounds that size beforehand.
    std::vector<std::uint8_t> output(static_cast<std::size_t>(expectedSize));
    decoder->setInput(compressed);
    std::size_t filled = 0;
    while (filled < output.size()) {
        const auto step = decoder->process(std::span(output).subspan(filled), true);
        filled += step.produced;
        // A step without output could repeat for ever, so it ends the loop as the end of the
        // stream or an error does.
        if (step.status != StreamDecoder::Status::wentOn || step.produced == 0) break;
    }
    // How the last step ended does not matter here; only a completely filled output is accepted.
    if (filled != output.size()) return std::nullopt;
    return output;
}

}  // namespace qm::ArchiveInspector
