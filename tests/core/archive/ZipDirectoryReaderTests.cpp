/*
 * Feeds ZIP archives to the directory reader and compares the resulting listing: names in order,
 * sizes and checksums by name, an encryption mark and the problems met. Many tests build their
 * bytes with ZipBuilder, whose header fields can be overwritten before bytes() is called, and pass
 * them to listBytes, often with limits small enough to reach. Others write files into a fixture
 * tree, some with the zip tool, and go through listZip, which adds the checks on opening a file.
 * The last groups call the nested-entry reader, the inflater and the file source directly.
 */
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/archive/ZipDirectoryReader.h"
#include "core/base/FileDescriptor.h"
#include "core/catalog/L.h"
#include "core/fs/DatalessTestMark.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"
#include "support/PinnedNumberFormat.h"
#include "support/ShellCommand.h"
#include "support/ZipBuilder.h"

namespace qm {
namespace {

using ZipListing = ArchiveInspector::Listing;
using ArchiveInspector::ZipByteSource;
using testing::englishOf;
using testing::ZipBuilder;
using Compression = ZipBuilder::Compression;

constexpr std::uint64_t megabytes32 = 33554432;

// Lists an archive held in memory. The bytes are copied into a vector that stays alive until
// readZipDirectory has returned, because the source refers to it. Depth 0 stands for the outermost
// archive, and limits left out are the app's defaults.
ZipListing listBytes(const std::string& bytes, std::int32_t depth = 0, const ArchiveInspector::ZipLimits& limits = {}) {
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    return ArchiveInspector::readZipDirectory(ZipByteSource::memory(data), depth, limits);
}

using Entries = std::vector<std::string>;

// A ZIP holding one entry per name, each stored with its name as content.
std::string zipOf(const Entries& names) {
    ZipBuilder zip;
    for (const auto& name : names) zip.add(name, name);
    return zip.bytes();
}

// An archive of `size` bytes exactly: one stored entry "pad" of zeros.
std::string zipOfSize(std::uint64_t size) {
    // Local header and name, central record and name, end record: 104 bytes around the content, so
    // a size of 4096 gets 3992 zeros. The size must be at least 104, because the unsigned
    // subtraction would wrap below that.
    constexpr std::uint64_t overhead = 30 + 3 + 46 + 3 + 22;
    ZipBuilder zip;
    zip.add("pad", std::string(size - overhead, '\0'));
    return zip.bytes();
}

// ---- the listing of well-formed archives ------------------------------------------------------

TEST(ZipDirectoryReader, ListsEntriesInDirectoryOrderWithSizesAndChecksums) {
    ZipBuilder zip;
    zip.add("docs/", "");
    zip.add("docs/readme.txt", "hello");
    zip.add("b.bin", std::string(1000, 'b'), Compression::deflated);
    const ZipListing listing = listBytes(zip.bytes());

    EXPECT_EQ(listing.entries, (Entries{"docs/", "docs/readme.txt", "b.bin"}));
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_FALSE(listing.encrypted);
    EXPECT_TRUE(listing.isFullyInspected());
    // A folder entry has a known size of 0, which differs from having no size. The lookup takes
    // the exact name, so "docs" without its slash, further down, finds nothing.
    EXPECT_EQ(listing.size("docs/"), 0u);
    EXPECT_EQ(listing.size("docs/readme.txt"), 5u);
    EXPECT_EQ(listing.size("b.bin"), 1000u);
    EXPECT_EQ(listing.crc("docs/readme.txt"), 0x3610a686u);  // CRC-32 of "hello"
    EXPECT_EQ(listing.values.count(), 3u);
    EXPECT_FALSE(listing.size("docs"));
}

TEST(ZipDirectoryReader, SmallestFiles) {
    // An end record takes 22 bytes, so anything shorter is turned down as no ZIP at all. Input
    // that is long enough but holds no end record gets another message, as the case of 100 bytes
    // in ProblemsThatStopTheWalk shows.
    EXPECT_EQ(listBytes(""), ZipListing{.problems = {L::core::archive::problemNotZip()}});
    EXPECT_EQ(listBytes(std::string(21, '\0')), ZipListing{.problems = {L::core::archive::problemNotZip()}});
    // Exactly an empty end record: an empty archive, nothing wrong with it.
    const std::string empty = ZipBuilder().bytes();
    ASSERT_EQ(empty.size(), 22u);
    EXPECT_EQ(listBytes(empty), ZipListing{});
}

TEST(ZipDirectoryReader, NamesAreUtf8WithTheFlagAndUnlessIllFormedWithout) {
    ZipBuilder zip;
    zip.add("caf\xc3\xa9.txt");
    // The byte 0x91 can't start a UTF-8 sequence, so the whole name falls back to code page 437:
    // 0x91 becomes æ, 0x86 å, 0xff a no-break space and 0xe1 ß.
    zip.add("dos\x91o\x86\xff\xe1.txt");
    zip.add("flagged\xfe.txt").flags = 0x0800;
    zip.add("flagged caf\xc3\xa9.txt").flags = 0x0800;
    const ZipListing listing = listBytes(zip.bytes());
    EXPECT_EQ(listing.entries,
              (Entries{"café.txt", "dosæoå\u00a0ß.txt", "flagged\xEF\xBF\xBD.txt", "flagged café.txt"}));
}

TEST(ZipDirectoryReader, CodePage437NamesAsZipWritesThem) {
    testing::FixtureTree tree;
    // zip in the C locale stores the name's bytes as they are, without the UTF-8 flag, as DOS
    // and Windows tools write code page 437; in a UTF-8 locale a UTF-8 name, also unflagged.
    tree.file("dos/filename_with_\x91o\x86.txt", "1");
    tree.file("unix/caf\xc3\xa9.txt", "2");
    testing::runShell(tree.path(),
                      "cd dos && LC_ALL=C zip -q ../dos.zip * && cd ../unix && "
                      "LC_ALL=C.UTF-8 zip -q ../unix.zip *");
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("dos.zip")).entries, Entries{"filename_with_æoå.txt"});
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("unix.zip")).entries, Entries{"café.txt"});
}

TEST(ZipDirectoryReader, CodePage437TableMatchesTheCodePage) {
    // Every high byte, against the code page's published characters.
    std::string all;
    for (int byte = 0x80; byte <= 0xff; ++byte) all += static_cast<char>(byte);
    ZipBuilder zip;
    // All 128 characters form one name. It begins with 0x80, which can't begin a UTF-8 sequence,
    // so the name as a whole is decoded as code page 437.
    zip.add(all);
    EXPECT_EQ(listBytes(zip.bytes()).entries,
              Entries{"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌"
                      "█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"});
}

TEST(ZipDirectoryReader, NamesAreUsedAsTheyStand) {
    const Entries names{"", "/etc/passwd", "../../outside", "a//b"};
    EXPECT_EQ(listBytes(zipOf(names)).entries, names);
}

TEST(ZipDirectoryReader, ARepeatedNameIsListedTwiceAndKeepsTheLaterValues) {
    ZipBuilder zip;
    zip.add("same", "one");
    zip.add("same", "second");
    const ZipListing listing = listBytes(zip.bytes());
    EXPECT_EQ(listing.entries, (Entries{"same", "same"}));
    // Values are kept by name, so the second record replaces the first: size 6 for "second"
    // instead of 3 for "one", and one set of values for two listed entries.
    EXPECT_EQ(listing.size("same"), 6u);
    EXPECT_EQ(listing.crc("same"), 0xb61f1169u);  // CRC-32 of "second"
    EXPECT_EQ(listing.values.count(), 1u);
}

TEST(ZipDirectoryReader, DataBeforeTheArchiveIsCorrectedFor) {
    // A self-extracting stub before an archive whose offsets count from its own start moves the
    // directory away from where the end record says it is, by the stub's length.
    ZipBuilder zip;
    zip.add("a", "a");
    const std::string archive = zip.bytes();
    // The archive is 101 bytes: 32 of local data, a directory of 47 and the end record of 22.
    // Behind ten bytes of stub the directory starts at 42 while the end record still says 32; the
    // difference of 10 is the shift to correct for.
    EXPECT_EQ(listBytes(std::string(10, 's') + archive).entries, Entries{"a"});
    // A stub shorter than the directory's stated distance from the end is not a shift.
    std::string damaged = archive;
    // Index 101 - 22 - 46 = 33 is the second byte of the directory record, whose 46 fixed bytes
    // are followed by a one-byte name. With its signature broken, no record is found at the
    // shifted position 42 either, and the result is damage rather than an empty listing.
    damaged[damaged.size() - 22 - 46] = 'X';
    EXPECT_EQ(listBytes(std::string(10, 's') + damaged).problems,
              std::vector<LocalizedMessage>{L::core::archive::problemDamagedStructure()});
    // A prefix the builder accounts for is fine.
    ZipBuilder prefixed = zip;
    prefixed.prefix("stub");
    EXPECT_EQ(listBytes(prefixed.bytes()).entries, Entries{"a"});
}

TEST(ZipDirectoryReader, ArchivesBehindAStubAsCatLeavesThem) {
    testing::FixtureTree tree;
    tree.file("src/a.txt", "a");
    tree.file("src/b/c.txt", "c");
    tree.file("stub.sh", "#!/bin/sh\necho self-extracting\nexit 0\n");
    // Plain and ZIP64 end records, and an archive inside whose entries are read through its
    // shifted local header.
    testing::runShell(tree.path(),
                      "cd src && zip -q -r ../inner.zip a.txt b && zip -q -fz -r ../z64.zip a.txt b && cd .. && "
                      "zip -q -0 outer.zip inner.zip && cat stub.sh inner.zip > sfx && "
                      "cat stub.sh z64.zip > sfx64 && cat stub.sh outer.zip > sfxnested");
    const Entries entries{"a.txt", "b/", "b/c.txt"};
    for (const char* name : {"sfx", "sfx64"}) {
        const ZipListing listing = ArchiveInspector::listZip(tree.path(name));
        EXPECT_EQ(listing.entries, entries) << name;
        EXPECT_TRUE(listing.problems.empty()) << name << ": " << ::testing::PrintToString(englishOf(listing.problems));
    }
    // The nested entries can only be read if the local header of inner.zip is found, and that
    // header has moved by the stub's length too. Listing them proves that the correction covers
    // local headers as well as the directory.
    const ZipListing nested = ArchiveInspector::listZip(tree.path("sfxnested"));
    EXPECT_EQ(nested.entries, (Entries{"inner.zip", "inner.zip/a.txt", "inner.zip/b/", "inner.zip/b/c.txt"}));
    EXPECT_TRUE(nested.problems.empty()) << ::testing::PrintToString(englishOf(nested.problems));
}

TEST(ZipDirectoryReader, TheCountOfTheEndRecordBoundsTheWalk) {
    ZipBuilder zip;
    zip.add("a");
    zip.add("b");
    // Two records are there but only one is announced; the walk ends after the first without
    // calling it damage. The opposite, a count beyond the records, is a problem.
    zip.end().entryCount = 1;
    ZipListing expected{.entries = {"a"}};
    expected.recordValues(0, {.size = 0, .crc = 0});
    EXPECT_EQ(listBytes(zip.bytes()), expected);
}

// ---- the end record -----------------------------------------------------------------------------

TEST(ZipDirectoryReader, FindsTheEndRecordBehindTheLongestComment) {
    ZipBuilder zip;
    zip.add("a.txt", "a");
    // The comment's length is a 16-bit field, so 65535 is its maximum and the end record starts 22
    // + 65535 = 65557 bytes before the end. A search over a shorter tail would miss it.
    zip.end().comment = std::string(65535, 'c');
    EXPECT_EQ(listBytes(zip.bytes()).entries, Entries{"a.txt"});
}

TEST(ZipDirectoryReader, TakesTheEndRecordNearestTheEndEvenInsideAComment) {
    // The comment holds a second, empty end record; it lies nearer the end, so it wins.
    ZipBuilder zip;
    zip.add("a.txt", "a");
    zip.end().comment = ZipBuilder().bytes();
    EXPECT_EQ(listBytes(zip.bytes()), ZipListing{});
}

TEST(ZipDirectoryReader, MultiPartArchives) {
    for (const auto& [disk, directoryDisk] : {std::pair{1, 0}, std::pair{0, 1}}) {
        ZipBuilder zip;
        zip.add("a.txt", "a");
        zip.end().diskNumber = static_cast<std::uint16_t>(disk);
        zip.end().directoryDisk = static_cast<std::uint16_t>(directoryDisk);
        EXPECT_EQ(listBytes(zip.bytes()), ZipListing{.problems = {L::core::archive::problemMultiPart()}});
    }
}

// ---- ZIP64 ----------------------------------------------------------------------------------------

TEST(ZipDirectoryReader, ReadsZip64EndRecordsAndExtraFields) {
    ZipBuilder zip;
    zip.add("small", "x");
    zip.add("big", std::string(300, 'y'), Compression::deflated).zip64 = true;
    zip.end().zip64 = true;
    const ZipListing listing = listBytes(zip.bytes());
    EXPECT_EQ(listing.entries, (Entries{"small", "big"}));
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_EQ(listing.size("big"), 300u);
}

TEST(ZipDirectoryReader, AnyOneMarkerDemandsTheZip64Records) {
    // A count of 0xFFFF with a plain size and offset still needs the locator.
    ZipBuilder zip;
    zip.add("a");
    zip.end().entryCount = 0xFFFF;
    EXPECT_EQ(listBytes(zip.bytes()), ZipListing{.problems = {L::core::archive::problemZip64NotFound()}});
}

TEST(ZipDirectoryReader, Zip64Failures) {
    struct Case {
        const char* name;
        std::function<std::string()> archive;
        LocalizedMessage problem;
    };
    const std::vector<Case> cases{
        {"no locator",
         [] {
             ZipBuilder zip;
             zip.add("a");
             zip.end().zip64 = true;
             zip.end().zip64Locator = false;
             return zip.bytes();
         },
         L::core::archive::problemZip64NotFound()},
        {"end record too near the start for a locator",
         [] {
             ZipBuilder zip;
             // An archive without entries is just the 22-byte end record at offset 0, so the 20
             // bytes that a locator needs before it don't exist.
             zip.end().entryCount = 0xFFFF;
             return zip.bytes();
         },
         L::core::archive::problemZip64NotFound()},
        {"locator points past the end",
         [] {
             ZipBuilder zip;
             zip.add("a");
             zip.end().zip64 = true;
             std::string bytes = zip.bytes();
             // The record position of the locator, 20 + 22 bytes before the end.
             bytes.replace(bytes.size() - 22 - 20 + 8, 8, ZipBuilder::le64(bytes.size()));
             return bytes;
         },
         L::core::archive::problemZip64NotReadable()},
        {"record with a wrong signature",
         [] {
             ZipBuilder zip;
             zip.add("a");
             zip.end().zip64 = true;
             std::string bytes = zip.bytes();
             // The ZIP64 end record takes 56 bytes and sits right before the locator, so this
             // overwrites the first byte of its signature. The locator is intact, hence "not
             // readable" and not "not found".
             bytes[bytes.size() - 22 - 20 - 56] = 'X';
             return bytes;
         },
         L::core::archive::problemZip64NotReadable()},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(listBytes(testCase.archive()), ZipListing{.problems = {testCase.problem}}) << testCase.name;
    }
}

TEST(ZipDirectoryReader, Zip64EntryCountLimit) {
    const ArchiveInspector::ZipLimits limits{.listedEntries = 20};
    ZipBuilder declared;
    declared.end().zip64 = true;
    // The count is judged as declared: the archive holds no record at all, yet 21 against a limit
    // of 20 is refused. Exactly 20, as in the second archive, is accepted.
    declared.end().zip64EntryCount = 21;
    const ZipListing refused = listBytes(declared.bytes(), 0, limits);
    EXPECT_TRUE(refused.entries.empty());
    EXPECT_EQ(englishOf(refused.problems), Entries{"more than 20 entries"});

    ZipBuilder full;
    for (int index = 0; index < 20; ++index) full.add(std::to_string(index));
    full.end().zip64 = true;
    const ZipListing listing = listBytes(full.bytes(), 0, limits);
    EXPECT_EQ(listing.entries.size(), 20u);
    EXPECT_EQ(listing.entries.back(), "19");
    EXPECT_TRUE(listing.problems.empty());
}

TEST(ZipDirectoryReader, TheLimitsAreThoseOfTheAppUnlessGiven) {
    const ArchiveInspector::ZipLimits limits;
    // Pins the defaults, since other tests pass their own limits: 67108864 is 64 MiB, 33554432 is
    // 32 MiB, and the budget of 268435456 has room for eight nested entries of the largest size.
    EXPECT_EQ(limits.listedEntries, 200000);
    EXPECT_EQ(limits.centralDirectoryBytes, 67108864u);
    EXPECT_EQ(limits.nestedEntryBytes, 33554432u);
    EXPECT_EQ(limits.nestedBudgetBytes, 268435456u);
}

// ---- the central directory ----------------------------------------------------------------------

TEST(ZipDirectoryReader, CentralDirectorySizeLimit) {
    // Records whose comments fill the directory to exactly the limit of 2 MB, read in pieces.
    constexpr std::uint64_t limit = 2097152;
    const ArchiveInspector::ZipLimits limits{.centralDirectoryBytes = limit};
    constexpr std::uint64_t record = 46 + 1 + 65535;
    ZipBuilder zip;
    std::uint64_t filled = 0;
    // Stops with between one and two full records left, so that two smaller ones can fill the
    // rest: 30 rounds of 65582 bytes take 1967460 and leave 129692. Going on to the last whole
    // record could leave a rest too small for the 47 bytes a record needs.
    while (limit - filled > 2 * record) {
        zip.add("f").comment = std::string(65535, 'c');
        filled += record;
    }
    const std::uint64_t half = (limit - filled) / 2;
    // Each of the last two records gets 64846 bytes, of which 47 are header and name, leaving a
    // comment of 64799. The second is computed from the remainder, so an odd rest would still add
    // up to the limit exactly.
    zip.add("f").comment = std::string(half - 47, 'c');
    zip.add("g").comment = std::string(limit - filled - half - 47, 'c');
    const ZipListing atLimit = listBytes(zip.bytes(), 0, limits);
    EXPECT_TRUE(atLimit.problems.empty());
    EXPECT_EQ(atLimit.entries.size(), filled / record + 2);
    EXPECT_EQ(atLimit.entries.back(), "g");

    ZipBuilder tooLarge;
    tooLarge.add("a");
    // Only the stated size is raised; the directory itself is one short record. The refusal
    // therefore rests on the end record's field and not on the bytes that are there.
    tooLarge.end().directorySize = static_cast<std::uint32_t>(limit + 1);
    const ZipListing refused = listBytes(tooLarge.bytes(), 0, limits);
    EXPECT_EQ(refused, ZipListing{.problems = {L::core::archive::problemCentralDirectoryTooLarge("2")}});
    EXPECT_EQ(refused.problems[0].english, "central directory larger than 2 MB");
}

TEST(ZipDirectoryReader, ProblemsThatStopTheWalk) {
    const testing::PinnedNumberFormat pinned;
    struct Case {
        const char* name;
        std::function<std::string()> archive;
        Entries entries;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"directory beyond the end of the file",
         [] {
             ZipBuilder zip;
             zip.add("a");
             // The archive is 100 bytes long and its directory starts at 31. A stub can only push
             // the directory behind the stated offset, so a stated offset that lies too far on
             // can't be put down to one.
             zip.end().directoryOffset = 1000;
             return zip.bytes();
         },
         {},
         "central directory not readable"},
        {"no end record", [] { return std::string(100, 'z'); }, {}, "not a ZIP archive (no central directory)"},
        {"third record with a wrong signature",
         [] {
             ZipBuilder zip;
             zip.add("one");
             zip.add("two");
             // One off in the lowest byte of the signature. The walk doesn't look for the next
             // good record, so "four" is lost along with "three".
             zip.add("three").centralSignature = 0x02014b51;
             zip.add("four");
             return zip.bytes();
         },
         {"one", "two"},
         "damaged archive structure"},
        {"a record's comment runs past the directory",
         [] {
             ZipBuilder zip;
             zip.add("one");
             zip.add("two").comment = "0123456789";
             // The directory ends 5 bytes into the second record's comment.
             zip.end().directorySize = (46 + 3) * 2 + 5;
             return zip.bytes();
         },
         {"one"},
         "damaged archive structure"},
        {"a count beyond the records",
         [] {
             ZipBuilder zip;
             zip.add("one");
             zip.end().entryCount = 2;
             return zip.bytes();
         },
         {"one"},
         "damaged archive structure"},
        {"ZIP64 extra block too short for what it must supply",
         [] {
             ZipBuilder zip;
             zip.add("first");
             auto& entry = zip.add("short");
             // Both fields hold the marker that sends the reader to the ZIP64 block, which must
             // then supply two 8-byte values. The block has 8 + 4 = 12 bytes instead of 16, so the
             // entry is reported by name and not listed.
             entry.uncompressedSizeField = 0xFFFFFFFF;
             entry.compressedSizeField = 0xFFFFFFFF;
             entry.extra = ZipBuilder::extraBlock(0x0001, ZipBuilder::le64(7) + "1234");
             return zip.bytes();
         },
         {"first"},
         "damaged entry metadata (short)"},
        {"an extra block runs past the extra field",
         [] {
             ZipBuilder zip;
             // The block's header is written by hand so that its length can disagree with the
             // data: 9 bytes announced, 4 present. It isn't a ZIP64 block, so lengths are checked
             // even for blocks whose content is not used.
             zip.add("over").extra = ZipBuilder::le16(0x5455) + ZipBuilder::le16(9) + "1234";
             return zip.bytes();
         },
         {},
         "damaged entry metadata (over)"},
    };
    for (const auto& testCase : cases) {
        const ZipListing listing = listBytes(testCase.archive());
        EXPECT_EQ(listing.entries, testCase.entries) << testCase.name;
        EXPECT_EQ(englishOf(listing.problems), Entries{testCase.problem}) << testCase.name;
    }
}

TEST(ZipDirectoryReader, ProblemMessagesCarryTheirKeysAndArguments) {
    ZipBuilder zip;
    zip.add("over").extra = ZipBuilder::le16(0x5455) + ZipBuilder::le16(9);
    const ZipListing listing = listBytes(zip.bytes());
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0].key, "core.archive.problem.damagedEntryMetadata");
    EXPECT_EQ(listing.problems[0].arguments(), std::vector{LocalizedMessage::Argument::text("over")});
}

TEST(ZipDirectoryReader, ProblemTextsAndKeys) {
    const testing::PinnedNumberFormat pinned;
    const std::vector<std::tuple<LocalizedMessage, std::string, std::string>> cases{
        {L::core::archive::problemCannotOpen(), "cannotOpen", "the archive could not be opened"},
        {L::core::archive::problemNotRegularFile(), "notRegularFile", "not a regular file"},
        {L::core::archive::problemCloudPlaceholder(), "cloudPlaceholder", "stored in the cloud, not downloaded"},
        {L::core::archive::problemNotZip(), "notZip", "not a ZIP archive"},
        {L::core::archive::problemCannotRead(), "cannotRead", "the archive could not be read"},
        {L::core::archive::problemNoCentralDirectory(), "noCentralDirectory",
         "not a ZIP archive (no central directory)"},
        {L::core::archive::problemMultiPart(), "multiPart", "multi-part archive"},
        {L::core::archive::problemZip64NotFound(), "zip64NotFound", "ZIP64 directory not found"},
        {L::core::archive::problemZip64NotReadable(), "zip64NotReadable", "ZIP64 directory not readable"},
        {ArchiveInspector::tooManyEntriesProblem(), "tooManyEntries", "more than 200,000 entries"},
        {L::core::archive::problemCentralDirectoryTooLarge("64"), "centralDirectoryTooLarge",
         "central directory larger than 64 MB"},
        {L::core::archive::problemCentralDirectoryNotReadable(), "centralDirectoryNotReadable",
         "central directory not readable"},
        {L::core::archive::problemDamagedStructure(), "damagedStructure", "damaged archive structure"},
        {L::core::archive::problemDamagedEntryMetadata("a b"), "damagedEntryMetadata", "damaged entry metadata (a b)"},
        {L::core::archive::problemNestedArchiveNotInspected("x.zip"), "nestedArchiveNotInspected",
         "contains an archive that was not inspected (x.zip)"},
    };
    for (const auto& [message, key, english] : cases) {
        EXPECT_EQ(message.key, "core.archive.problem." + key);
        EXPECT_EQ(message.english, english) << key;
    }
    // Called without an argument it speaks of the default limit of 200000, and the number is
    // passed on as finished text, comma included.
    EXPECT_EQ(ArchiveInspector::tooManyEntriesProblem().arguments(),
              std::vector{LocalizedMessage::Argument::text("200,000")});
}

TEST(ZipDirectoryReader, ATailThatCannotBeReadStopsTheReader) {
    testing::FixtureTree tree;
    const auto path = tree.file("short.zip", ZipBuilder().bytes());
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.isOpen());
    // The file shrank after its size was taken: the tail lies partly beyond its end.
    EXPECT_EQ(ArchiveInspector::readZipDirectory(ZipByteSource::file(fd.get(), 100), 0),
              ZipListing{.problems = {L::core::archive::problemCannotRead()}});
}

TEST(ZipDirectoryReader, ExtraFieldsOtherThanZip64AndShortTailsAreSkipped) {
    ZipBuilder zip;
    auto& entry = zip.add("a", "abc");
    // A block header takes 4 bytes, two for the id and two for the length, so three left over
    // can't be a block and are passed over without a problem.
    entry.extra = ZipBuilder::extraBlock(0x5455, "12345") + "xyz";  // three stray bytes at the end
    // A ZIP64 block is only read for fields that ask for it.
    zip.add("b", "b").extra = ZipBuilder::extraBlock(0x0001, ZipBuilder::le64(99));
    const ZipListing listing = listBytes(zip.bytes());
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_EQ(listing.size("a"), 3u);
    EXPECT_EQ(listing.size("b"), 1u);
}

// ---- encryption ------------------------------------------------------------------------------------

TEST(ZipDirectoryReader, EncryptionMarks) {
    const std::vector<std::function<void(ZipBuilder::Entry&)>> marks{
        [](auto& entry) { entry.flags = 0x0001; },
        [](auto& entry) { entry.flags = 0x0040; },
        [](auto& entry) { entry.method = 99; },
    };
    for (const auto& mark : marks) {
        ZipBuilder zip;
        zip.add("plain.txt");
        mark(zip.add("secret.txt"));
        const ZipListing listing = listBytes(zip.bytes());
        EXPECT_TRUE(listing.encrypted);
        // Both names can still be listed and no problem is recorded, yet an encrypted listing
        // doesn't count as fully inspected. Callers can't rely on an empty problem list alone.
        EXPECT_FALSE(listing.isFullyInspected());
        EXPECT_EQ(listing.entries, (Entries{"plain.txt", "secret.txt"}));
        EXPECT_TRUE(listing.problems.empty());
    }
}

// ---- nested archives ---------------------------------------------------------------------------------

TEST(ZipDirectoryReader, OpensNestedArchivesTwoLevelsDown) {
    // Built from the inside out, because each archive's bytes become the content of the next. The
    // outer archive is level 0, a.zip 1 and b.zip 2; c.zip would be level 3 and stays closed.
    ZipBuilder third;
    third.add("deepest.txt", "d");
    ZipBuilder second;
    second.add("readme.txt", "r");
    second.add("c.zip", third.bytes(), Compression::deflated);
    ZipBuilder first;
    first.add("b.zip", second.bytes());
    first.add("other.txt", "o");
    ZipBuilder outer;
    outer.add("lib/a.zip", first.bytes(), Compression::deflated);
    outer.add("top.txt", "t");

    const ZipListing listing = listBytes(outer.bytes());
    // The entries of a nested archive come right after the archive itself, with its path in front,
    // before the walk goes on in the outer one. "deepest.txt" is missing because c.zip is listed
    // but not opened.
    EXPECT_EQ(listing.entries, (Entries{"lib/a.zip", "lib/a.zip/b.zip", "lib/a.zip/b.zip/readme.txt",
                                        "lib/a.zip/b.zip/c.zip", "lib/a.zip/other.txt", "top.txt"}));
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0].english, "lib/a.zip: b.zip: contains an archive that was not inspected (c.zip)");
    // Sizes and checksums describe the top level only.
    EXPECT_EQ(listing.values.count(), 2u);
    EXPECT_FALSE(listing.size("lib/a.zip/other.txt"));
    EXPECT_FALSE(listing.encrypted);
}

TEST(ZipDirectoryReader, ANestedProblemKeepsItsMessageBehindTheEntryName) {
    ZipBuilder inner;
    inner.add("a");
    inner.end().diskNumber = 3;
    ZipBuilder outer;
    outer.add("inner.jar", inner.bytes());
    const ZipListing listing = listBytes(outer.bytes());
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0],
              LocalizedMessage::joined({LocalizedMessage::verbatim("inner.jar"), L::core::archive::problemMultiPart()},
                                       ": "));
    EXPECT_EQ(listing.problems[0].english, "inner.jar: multi-part archive");
}

TEST(ZipDirectoryReader, NestedArchivesThatAreNotOpened) {
    ZipBuilder inner;
    inner.add("x.txt", "x");
    const std::string innerBytes = inner.bytes();
    struct Case {
        const char* name;
        std::function<void(ZipBuilder&)> add;
        bool encrypted;
    };
    // In the gzip tar case the bytes are a real ZIP archive, yet the entry stays closed: the name
    // decides whether it is opened. In the jar case a stored entry claims one byte more than it
    // occupies, which can't be true without compression.
    const std::vector<Case> cases{
        {"an encrypted nested zip", [&](ZipBuilder& zip) { zip.add("e.zip", innerBytes).flags = 0x0001; }, true},
        {"a stored jar whose sizes differ",
         [&](ZipBuilder& zip) { zip.add("e.jar", innerBytes).uncompressedSizeField = innerBytes.size() + 1; }, false},
        {"a gzip tar (an archive, but not of the ZIP family)",
         [&](ZipBuilder& zip) { zip.add("e.tar.gz", innerBytes); }, false},
        {"a method other than stored or deflated", [&](ZipBuilder& zip) { zip.add("e.zip", innerBytes).method = 12; },
         false},
        {"a nested entry over 32 MiB",
         [&](ZipBuilder& zip) { zip.add("e.zip", innerBytes).uncompressedSizeField = megabytes32 + 1; }, false},
        {"a deflated entry that does not inflate",
         [&](ZipBuilder& zip) {
             // Plain text is added first and then labelled as deflated, so the entry looks
             // acceptable until its data is inflated.
             auto& entry = zip.add("e.zip", "not deflate data");
             entry.method = 8;
         },
         false},
    };
    for (const auto& testCase : cases) {
        ZipBuilder zip;
        testCase.add(zip);
        // A nested archive that can't be opened must not stop the walk, so a plain entry has to
        // follow it in the listing.
        zip.add("after.txt");
        const ZipListing listing = listBytes(zip.bytes());
        const std::string name = listing.entries.empty() ? "" : listing.entries.front();
        EXPECT_EQ(listing.entries.size(), 2u) << testCase.name;
        EXPECT_EQ(listing.entries.back(), "after.txt") << testCase.name;
        EXPECT_EQ(listing.problems, std::vector{L::core::archive::problemNestedArchiveNotInspected(name)})
            << testCase.name;
        EXPECT_EQ(listing.encrypted, testCase.encrypted) << testCase.name;
    }
}

TEST(ZipDirectoryReader, AnEncryptedEntryInsideANestedArchiveMarksTheListing) {
    ZipBuilder inner;
    inner.add("secret").flags = 0x0040;
    ZipBuilder outer;
    outer.add("inner.apk", inner.bytes(), Compression::deflated);
    const ZipListing listing = listBytes(outer.bytes());
    EXPECT_TRUE(listing.encrypted);
    EXPECT_EQ(listing.entries, (Entries{"inner.apk", "inner.apk/secret"}));
}

TEST(ZipDirectoryReader, NestedSizeLimitIsInclusive) {
    constexpr std::uint64_t limit = 4096;
    for (const auto& [size, opened] : {std::pair{limit, true}, std::pair{limit + 1, false}}) {
        const std::string inner = zipOfSize(size);
        ASSERT_EQ(inner.size(), size);
        ZipBuilder outer;
        // Deflated, the zeros shrink far below the limit, so the size after inflating is the one
        // that counts.
        outer.add("inner.zip", inner, Compression::deflated);
        const ZipListing listing = listBytes(outer.bytes(), 0, {.nestedEntryBytes = limit});
        if (opened) {
            EXPECT_EQ(listing.entries, (Entries{"inner.zip", "inner.zip/pad"}));
            EXPECT_TRUE(listing.problems.empty());
        } else {
            EXPECT_EQ(listing.entries, Entries{"inner.zip"});
            EXPECT_EQ(englishOf(listing.problems), Entries{"contains an archive that was not inspected (inner.zip)"});
        }
    }
}

TEST(ZipDirectoryReader, NestedArchivesShareOneBudgetOfBytes) {
    // Entries that all inflate to the largest nested size from a few bytes: eight fit the
    // budget, the rest are reported instead of being inflated again and again.
    constexpr std::uint64_t largest = 4096;
    const std::string inner = zipOfSize(largest);
    // Compressed once and added as finished deflate data, so method and uncompressed size have to
    // be set by hand below; otherwise the entry would be taken as stored bytes.
    const std::string compressed = ZipBuilder::deflated(inner);
    ZipBuilder outer;
    for (int index = 0; index < 10; ++index) {
        auto& entry = outer.add(fmt::format("n{}.zip", index), compressed);
        entry.method = 8;
        entry.uncompressedSizeField = static_cast<std::uint32_t>(largest);
    }
    const ZipListing listing =
        listBytes(outer.bytes(), 0, {.nestedEntryBytes = largest, .nestedBudgetBytes = 8 * largest});
    // Ten archives plus one "pad" from each of the eight opened. Those eight use up 8 * 4096 =
    // 32768 bytes, so n8 and n9 find nothing left.
    EXPECT_EQ(listing.entries.size(), 18u);
    EXPECT_EQ(englishOf(listing.problems), (Entries{"contains an archive that was not inspected (n8.zip)",
                                                    "contains an archive that was not inspected (n9.zip)"}));
}

TEST(ZipDirectoryReader, NestedEntriesCountTowardsTheEntryLimit) {
    ZipBuilder inner;
    // Nineteen nested entries and inner.zip itself make 20, exactly the limit.
    for (int index = 0; index < 19; ++index) inner.add(std::to_string(index));
    ZipBuilder outer;
    outer.add("inner.zip", inner.bytes(), Compression::deflated);
    outer.add("crosses");
    outer.add("never");
    const ZipListing listing = listBytes(outer.bytes(), 0, {.listedEntries = 20});
    // The limit is noticed on the entry that exceeds it: "crosses" is the 21st and is still
    // listed, then the walk stops before "never". A declared ZIP64 count that is too high, by
    // contrast, is refused with no entries.
    EXPECT_EQ(listing.entries.size(), 21u);
    EXPECT_EQ(listing.entries.back(), "crosses");
    EXPECT_EQ(englishOf(listing.problems), Entries{"more than 20 entries"});
}

// ---- nested entry bytes and inflating ---------------------------------------------------------------

TEST(ZipNestedEntry, ReadsStoredAndDeflatedData) {
    ZipBuilder zip;
    zip.add("s", "stored data");
    zip.add("d", std::string(500, 'q'), Compression::deflated);
    const auto data = zip.data();
    const auto source = ZipByteSource::memory(data);
    // The arguments after the source are the local header's offset, the compressed size, the
    // uncompressed size and the method, here 0 for stored and further down 8 for deflated.
    const auto stored = ArchiveInspector::readNestedEntry(source, 0, 11, 11, 0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), "stored data");

    const std::uint64_t secondHeader = 30 + 1 + 11;
    const auto compressedSize = ZipBuilder::deflated(std::string(500, 'q')).size();
    const auto deflated = ArchiveInspector::readNestedEntry(source, secondHeader, compressedSize, 500, 8);
    ASSERT_TRUE(deflated);
    EXPECT_EQ(std::string(deflated->begin(), deflated->end()), std::string(500, 'q'));

    EXPECT_FALSE(ArchiveInspector::readNestedEntry(source, 1, 11, 11, 0)) << "not at a local header";
    EXPECT_FALSE(ArchiveInspector::readNestedEntry(source, 0, 11, 12, 0)) << "stored sizes differ";
    EXPECT_FALSE(ArchiveInspector::readNestedEntry(source, 0, 11, 11, 14)) << "unknown method";
    // Both sizes are equal, so the stored-size check passes and the range is what fails: the data
    // starts at 31 and would run 31 bytes past the end.
    EXPECT_FALSE(ArchiveInspector::readNestedEntry(source, 0, data.size(), data.size(), 0)) << "past the end";
    EXPECT_FALSE(ArchiveInspector::readNestedEntry(source, data.size() - 10, 1, 1, 0)) << "header cut short";
}

TEST(ZipInflate, DecodesExactlyTheExpectedSize) {
    const std::string text(1000, 'z');
    const std::string compressed = ZipBuilder::deflated(text);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size());

    const auto exact = ArchiveInspector::inflate(bytes, 1000);
    ASSERT_TRUE(exact);
    EXPECT_EQ(std::string(exact->begin(), exact->end()), text);
    // A smaller expected size is no error: decoding stops after 10 bytes, so a success doesn't
    // prove that the stream ended there.
    const auto cut = ArchiveInspector::inflate(bytes, 10);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 10u);
    EXPECT_FALSE(ArchiveInspector::inflate(bytes, 1001)) << "the stream ends early";
    EXPECT_FALSE(ArchiveInspector::inflate(bytes.first(bytes.size() / 2), 1000)) << "the data is cut";
    // No input can't yield 10 bytes, but an expected size of 0 or below succeeds with an empty
    // result, with or without input, as the next two checks show.
    EXPECT_FALSE(ArchiveInspector::inflate({}, 10));
    EXPECT_EQ(ArchiveInspector::inflate(bytes, 0), std::vector<std::uint8_t>{});
    EXPECT_EQ(ArchiveInspector::inflate({}, -1), std::vector<std::uint8_t>{});
}

// ---- opening files -----------------------------------------------------------------------------------

TEST(ZipListFile, ListsARegularFile) {
    testing::FixtureTree tree;
    ZipBuilder zip;
    zip.add("a.txt", "a");
    zip.writeTo(tree.path("a.zip"));
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("a.zip")).entries, Entries{"a.txt"});
}

TEST(ZipListFile, RefusesWhatIsNotARegularFileOfItsOwn) {
    testing::FixtureTree tree;
    ZipBuilder zip;
    zip.add("a.txt", "a");
    zip.writeTo(tree.path("real.zip"));
    // The link points at a good archive and is still refused, with the same problem as a missing
    // file: a link in the last part of the path isn't followed.
    tree.symlink("link.zip", "real.zip");
    tree.folder("folder.zip");
    tree.fifo("pipe.zip");
    // A good archive again, so the refusal can only come from the mark set on the next line, which
    // stays in scope for the rest of the test.
    zip.writeTo(tree.path("cloud.zip"));
    const DatalessTestMark cloud(tree.path("cloud.zip"));

    const auto only = [](LocalizedMessage problem) { return ZipListing{.problems = {std::move(problem)}}; };
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("missing.zip")), only(L::core::archive::problemCannotOpen()));
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("link.zip")), only(L::core::archive::problemCannotOpen()));
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("folder.zip")), only(L::core::archive::problemNotRegularFile()));
    EXPECT_EQ(ArchiveInspector::listZip(tree.path("cloud.zip")), only(L::core::archive::problemCloudPlaceholder()));

    // A named pipe is refused at once; no writer ever comes, so a blocking open would hang.
    const auto pipe = testing::resultUnlessBlockedOn<ZipListing>(
        tree.path("pipe.zip"), [&] { return ArchiveInspector::listZip(tree.path("pipe.zip")); });
    // An empty result means that the call was blocked on the pipe. The assertion ends the test
    // there, since the value is read next.
    ASSERT_TRUE(pipe) << "opening the pipe waited for a writer";
    EXPECT_EQ(*pipe, only(L::core::archive::problemNotRegularFile()));
}

TEST(ZipListFile, AFileSourceRefusesShortReads) {
    testing::FixtureTree tree;
    const auto path = tree.file("ten", "0123456789");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto source = ZipByteSource::file(fd, 20);  // claims more than the file holds
    // Bytes 5 to 14 lie within the claimed 20, but the file ends after 10, so the read comes up
    // short and yields nothing instead of half a buffer.
    EXPECT_FALSE(source.read(5, 10));
    // 15 + 6 = 21 goes past the claimed size itself. The negative offset and length that follow
    // are refused as well.
    EXPECT_FALSE(source.read(15, 6));
    EXPECT_FALSE(source.read(-1, 2));
    EXPECT_FALSE(source.read(0, -1));
    const auto bytes = source.read(2, 3);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "234");
    ::close(fd);
}

}  // namespace
}  // namespace qm
