/*
 * Exercises the tar listing code by building small archives in memory or with shell tools, listing
 * them, and comparing entries, English problem texts and digests. Most tests go through a fixture
 * that writes bytes to a fresh file and lists that file, so format detection, decompression and
 * tar parsing run together. A few feed the parser directly to control chunk boundaries and sizes,
 * and the last tests call the field and path helpers on their own. Three outcomes recur: a
 * complete listing, a partial one that keeps the entries read before a problem, and a refusal that
 * has no entries and an empty digest.
 */
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/TarArchive.h"
#include "core/archive/TarArchiveFields.h"
#include "core/archive/TarArchiveParser.h"
#include "core/base/Sha256.h"
#include "core/fs/DatalessTestMark.h"
#include "support/EnglishTexts.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"
#include "support/PinnedNumberFormat.h"
#include "support/ShellCommand.h"
#include "support/TarBuilder.h"

namespace qm {
namespace {

using testing::TarBuilder;
using TarArchive::Entry;
using TarArchive::EntryKind;
using TarArchive::Limits;
using TarArchiveListing = TarArchive::Listing;

// SHA-256 of zero bytes. A listing that started reading but met no entry has this digest, while a
// refused file has the empty string, so the tests can tell the two apart.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Problems are compared as English text; tests that care about the message key or its arguments
// look at listing.problems directly.
std::vector<std::string> problemTexts(const TarArchiveListing& listing) { return testing::englishOf(listing.problems); }

std::vector<std::string> paths(const TarArchiveListing& listing) {
    std::vector<std::string> result;
    for (const auto& entry : listing.entries) {
        result.push_back(entry.path);
    }
    return result;
}

// Recomputes the digest without the listing code. The caller spells out the hashed bytes, one line
// per entry: path, zero byte, kind, zero byte, decimal size, line feed.
std::string digestOfLines(const std::string& lines) {
    Sha256 hasher;
    hasher.update(lines.data(), lines.size());
    return Sha256::hex(hasher.finish());
}

// The seed is fixed and the standard defines the mt19937 sequence, so the same call gives the same
// bytes in every run. The low byte of each output is kept. Such data hardly compresses, which lets
// the tests predict roughly where a file's data lies inside a compressed archive.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

// Gives each test its own file tree and number format. GoogleTest builds a new fixture object per
// test, so files and the counter never carry over between tests.
class TarListing : public ::testing::Test {
protected:
    // Writes the bytes to a new file and lists it without ever cancelling. The file names have no
    // extension, so the format can be told only from the content.
    TarArchiveListing listBytes(const std::string& bytes, const Limits& limits = {}) {
        const auto path = tree.file("archive-" + std::to_string(++count), bytes);
        return TarArchive::list(path, limits, [] { return false; });
    }

    testing::FixtureTree tree;
    // Expected texts such as "more than 1,000 entries" and "1.00 kB" hold formatted numbers, so
    // this member must live as long as the test that compares them.
    testing::PinnedNumberFormat pinned;
    // Incremented before use, giving archive-1, archive-2 and so on. Without it, a second
    // listBytes call in one test would reuse the first one's file name.
    int count = 0;
};

// Covers the type flags that map to each kind. Flags '7' and the old zero byte both count as
// ordinary files, and a fifo becomes "other".
TEST_F(TarListing, ListsPathsKindsAndSizesInArchiveOrder) {
    const auto archive = TarBuilder()
                             .directory("top/")
                             .file("top/a.txt", "hello")
                             .header({.name = "top/link", .type = '2'})
                             .header({.name = "top/hard", .type = '1'})
                             .header({.name = "top/fifo", .type = '6'})
                             .header({.name = "top/contiguous", .type = '7', .size = 3}, "abc")
                             .header({.name = "top/old", .type = '\0', .size = 1}, "x")
                             .endMarker()
                             .bytes();
    const auto listing = listBytes(archive);
    // The directory is stored as "top/" but listed as "top". The entry's kind carries the
    // difference, and displayPath puts the slash back.
    EXPECT_EQ(listing.entries, (std::vector<Entry>{{"top", EntryKind::directory, 0},
                                                   {"top/a.txt", EntryKind::file, 5},
                                                   {"top/link", EntryKind::symlink, 0},
                                                   {"top/hard", EntryKind::hardLink, 0},
                                                   {"top/fifo", EntryKind::other, 0},
                                                   {"top/contiguous", EntryKind::file, 3},
                                                   {"top/old", EntryKind::file, 1}}));
    EXPECT_TRUE(listing.isComplete());
    EXPECT_EQ(listing.entries[0].displayPath(), "top/");
    EXPECT_EQ(listing.entries[1].displayPath(), "top/a.txt");
    // The explicit lengths are needed because the lines contain zero bytes, at which a plain C
    // string would stop: "top", "directory" and "0" with their separators make 3+1+9+1+1+1 = 16.
    // The literals are split before the size digit because "\0" directly followed by "0" would be
    // read as one octal escape.
    EXPECT_EQ(listing.digest, digestOfLines(std::string("top\0directory\0"
                                                        "0\n",
                                                        16) +
                                            std::string("top/a.txt\0file\0"
                                                        "5\n",
                                                        17) +
                                            std::string("top/link\0symlink\0"
                                                        "0\n",
                                                        19) +
                                            std::string("top/hard\0hardLink\0"
                                                        "0\n",
                                                        20) +
                                            std::string("top/fifo\0other\0"
                                                        "0\n",
                                                        17) +
                                            std::string("top/contiguous\0file\0"
                                                        "3\n",
                                                        22) +
                                            std::string("top/old\0file\0"
                                                        "1\n",
                                                        15)));
}

// An empty file counts as a plain tar that stops too soon, not as an unreadable one. It therefore
// has a digest, the one over no entry lines.
TEST_F(TarListing, EmptyFileEndsBeforeItsEndMarkerWithTheDigestOfNoInput) {
    const auto listing = listBytes("");
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the archive ends before its end marker"});
    EXPECT_EQ(listing.problems[0].key, "core.archive.problem.endsBeforeEndMarker");
    EXPECT_EQ(listing.digest, emptyDigest);
}

// Data that stops after a finished entry loses nothing already listed. The problem is what tells
// the caller that more entries may have been cut off.
TEST_F(TarListing, MissingEndMarkerKeepsEveryEntry) {
    const auto listing = listBytes(TarBuilder().file("a", "1").file("b", "22").bytes());
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the archive ends before its end marker"});
}

// Tar writers normally end with two zero blocks, but one is enough here. The valid entry and the
// garbage after it would add an entry or a problem if the parser went on past that block.
TEST_F(TarListing, OneZeroBlockEndsTheListingAndWhatFollowsIsIgnored) {
    const auto archive =
        TarBuilder().file("a", "1").raw(std::string(512, '\0')).file("after", "x").raw("garbage").bytes();
    const auto listing = listBytes(archive);
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_TRUE(listing.isComplete());
}

// The link's target and the cloud file hold valid archives, so their refusals can come only from
// the kind or state of the path and not from its bytes.
TEST_F(TarListing, RefusesWhatIsNotAPlainReadableFileWithoutReadingIt) {
    tree.file("real.tar", TarBuilder().file("a", "1").endMarker().bytes());
    const auto link = tree.symlink("link.tar", "real.tar");
    const auto folder = tree.folder("folder.tar");
    const auto cloud = tree.file("cloud.tar", TarBuilder().file("a", "1").endMarker().bytes());
    // Must stay in scope until the last listing of this path below, because the refusal depends on
    // the mark.
    const DatalessTestMark mark(cloud);

    const auto never = [] { return false; };
    const auto viaLink = TarArchive::list(link, {}, never);
    // ELOOP is what open reports when it is told not to follow a symbolic link and the last path
    // component is one. The link is thus refused even though it leads to a good archive.
    EXPECT_EQ(problemTexts(viaLink),
              std::vector<std::string>{"the archive could not be opened (" + std::string(strerror(ELOOP)) + ")"});
    EXPECT_EQ(viaLink.problems[0].key, "core.archive.problem.cannotOpenWithError");
    const auto missing = TarArchive::list(tree.path("missing.tar"), {}, never);
    EXPECT_EQ(problemTexts(missing),
              std::vector<std::string>{"the archive could not be opened (" + std::string(strerror(ENOENT)) + ")"});
    EXPECT_EQ(problemTexts(TarArchive::list(folder, {}, never)), std::vector<std::string>{"not a regular file"});
    EXPECT_EQ(problemTexts(TarArchive::list(cloud, {}, never)),
              std::vector<std::string>{"stored in the cloud, not downloaded"});
    // A refused path has the empty digest rather than the digest of no input, so a caller cannot
    // mistake it for an archive that was read and found empty.
    for (const auto& path : {link, folder, cloud}) {
        const auto listing = TarArchive::list(path, {}, never);
        EXPECT_TRUE(listing.entries.empty()) << path;
        EXPECT_EQ(listing.digest, "") << path;
    }
}

// Opening a fifo for reading normally blocks until some process opens it for writing. The helper
// runs the listing so that such a block turns into a failed assertion instead of a hung test run.
TEST_F(TarListing, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    const auto pipe = tree.fifo("pipe.tar.gz");
    const auto listing = testing::resultUnlessBlockedOn<TarArchiveListing>(
        pipe, [&] { return TarArchive::list(pipe, {}, [] { return false; }); });
    // Has to be an ASSERT: the lines below dereference the result, which is empty when the call
    // blocked.
    ASSERT_TRUE(listing) << "opening the pipe waited for a writer";
    EXPECT_EQ(problemTexts(*listing), std::vector<std::string>{"not a regular file"});
    EXPECT_TRUE(listing->entries.empty());
    EXPECT_EQ(listing->digest, "");
}

// The callback says yes the first time it is asked, so not even the first header is parsed. The
// file was already open by then, hence the digest of no input and not the empty string. The gzip
// path must ask as well.
TEST_F(TarListing, CancellationStopsBeforeTheNextBlock) {
    const auto path = tree.file("a.tar", TarBuilder().file("a", "1").endMarker().bytes());
    const auto listing = TarArchive::list(path, {}, [] { return true; });
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"cancelled"});
    EXPECT_EQ(listing.digest, emptyDigest);

    const auto compressed = tree.file("a.tar.gz", testing::gzipMember(TarBuilder().file("a", "1").endMarker().bytes()));
    EXPECT_EQ(problemTexts(TarArchive::list(compressed, {}, [] { return true; })),
              std::vector<std::string>{"cancelled"});
}

// The callback answers no once and yes from the second call on. The first file's 3 MiB of data
// keeps the second header out of the first step, so what remains is "first", listed from its
// header although its data was not read to the end.
TEST_F(TarListing, CancellationAfterTheFirstBlockKeepsItsEntries) {
    const std::string big(3 << 20, 'x');
    const auto path = tree.file("a.tar", TarBuilder().file("first", big).file("second", "x").endMarker().bytes());
    int asked = 0;
    const auto listing = TarArchive::list(path, {}, [&] { return ++asked > 1; });
    EXPECT_EQ(paths(listing), std::vector<std::string>{"first"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"cancelled"});
}

// --- header blocks ---------------------------------------------------------------------------

TEST_F(TarListing, AcceptsAChecksumWrittenWithSignedBytes) {
    // Some old tar programs summed header bytes as signed chars. Each byte of 0x80 or more then
    // counts 256 less: the two bytes of the accented letter give 195+169 unsigned but -61-87
    // signed, a difference of 512. Either sum must be accepted.
    const auto archive = TarBuilder().header({.name = "caf\xc3\xa9", .signedChecksum = true}).endMarker().bytes();
    const auto listing = listBytes(archive);
    EXPECT_EQ(paths(listing), std::vector<std::string>{"caf\xc3\xa9"});
    EXPECT_TRUE(listing.isComplete());
}

// With 100 name bytes and 155 prefix bytes of 0xff the two sums lie as far apart as these fields
// allow, 255 * 256 = 65280. Only the count is compared because bytes that are not valid UTF-8 are
// replaced in the listed path.
TEST_F(TarListing, ChecksumsOfHeadersFullOfHighBytes) {
    for (const bool signedChecksum : {false, true}) {
        const auto archive = TarBuilder()
                                 .header({.name = std::string(100, '\xff'),
                                          .prefix = std::string(155, '\xff'),
                                          .signedChecksum = signedChecksum})
                                 .endMarker()
                                 .bytes();
        const auto listing = listBytes(archive);
        EXPECT_EQ(listing.entries.size(), 1U) << signedChecksum;
        EXPECT_TRUE(listing.isComplete()) << signedChecksum;
    }
}

TEST(TarArchiveParser, AnyChunkingGivesTheListingOfTheWholeArchive) {
    // Headers, records and data of every size around the 512-byte block, split at every offset
    // by chunks of 1 to 1,100 bytes; the second archive ends in a damaged header.
    TarBuilder builder;
    builder.directory("top/")
        .file("top/empty", "")
        .file("top/one", "1")
        .file("top/block", std::string(512, 'b'))
        .file("top/over", std::string(513, 'o'))
        .header({.name = "c", .prefix = "top/deep"})
        .longName("top/" + std::string(600, 'l'))
        .file("ignored", "x")
        .pax({{"path", "top/pax"}, {"size", "7"}})
        .header({.name = "ignored", .size = 7}, "seven!!");
    // The end marker goes onto a copy, so the original builder stays open and the damaged header
    // can be appended to it on the next line.
    const std::string complete = TarBuilder(builder).endMarker().bytes();
    const std::string damaged = builder.header({.name = "bad", .checksumError = 1}).bytes();
    for (const std::string& archive : {complete, damaged}) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
        TarArchive::Parser whole({});
        whole.feed(bytes);
        const auto expected = whole.finish();
        // Eight are the directory, four plain files, "top/deep/c", the long name and "top/pax".
        // The damaged header adds none, so both archives share the count. The check guards the
        // reference listing: two equally wrong results would otherwise compare as equal below.
        ASSERT_EQ(expected.entries.size(), 8U);
        // 1,100 is more than two blocks, so the larger chunks contain a whole block plus parts of
        // its neighbours, while a chunk of 1 forces the parser to collect each header byte by
        // byte.
        for (std::size_t chunk = 1; chunk <= 1100; ++chunk) {
            TarArchive::Parser parser({});
            for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
                // The last chunk is usually shorter. Asking subspan for more bytes than remain is
                // undefined behaviour, hence the min.
                parser.feed(bytes.subspan(offset, std::min(chunk, bytes.size() - offset)));
            }
            ASSERT_EQ(parser.finish(), expected) << "chunks of " << chunk;
        }
    }
}

// The good entry before the damage must survive, and the end marker after it must not be reached.
// The parser does not search for the next valid header.
TEST_F(TarListing, DamagedHeadersStopTheListingWithTheEntriesBeforeThem) {
    struct Case {
        const char* what;
        TarBuilder::Header header;
    };
    // The digit 9 does not exist in octal. In the last case the number 12 is finished by a space,
    // so the 3 after it makes the field ambiguous and it is refused instead of being read as 12 or
    // 123. Both raw fields are exactly 12 bytes, the width of the size field.
    const std::vector<Case> cases{
        {"checksum off by one", {.name = "bad", .checksumError = 1}},
        {"size field not octal", {.name = "bad", .rawSizeField = std::string("0000000009\0", 12)}},
        {"digit after padding", {.name = "bad", .rawSizeField = std::string("  12 3\0\0\0\0\0\0", 12)}},
    };
    for (const auto& testCase : cases) {
        const auto listing = listBytes(TarBuilder().file("good", "1").header(testCase.header).endMarker().bytes());
        EXPECT_EQ(paths(listing), std::vector<std::string>{"good"}) << testCase.what;
        EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry header is damaged"}) << testCase.what;
    }
}

// A type flag is a single raw byte. Byte 0xe9 is taken as code point U+00E9 and encoded as the two
// bytes c3 a9, so the message remains valid UTF-8 for flags outside ASCII.
TEST_F(TarListing, UnknownTypeFlagIsNamedAsOneCharacter) {
    EXPECT_EQ(problemTexts(listBytes(TarBuilder().header({.name = "a", .type = 'Z'}).endMarker().bytes())),
              std::vector<std::string>{"an entry of an unsupported type (Z)"});
    const auto listing = listBytes(TarBuilder().header({.name = "a", .type = '\xe9'}).endMarker().bytes());
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry of an unsupported type (\xc3\xa9)"});
    // The character travels as a message argument, separate from the English sentence, so a
    // translated text can show it too.
    EXPECT_EQ(listing.problems[0].arguments(),
              std::vector<LocalizedMessage::Argument>{LocalizedMessage::Argument::text("\xc3\xa9")});
}

TEST_F(TarListing, EntryNamesAreNormalised) {
    struct Case {
        std::string name;
        char type;
        std::vector<std::string> paths;
        std::vector<std::string> problems;
    };
    const std::string longEscape = "../" + std::string(100, 'n');
    // A leading "./", doubled slashes and a closing slash vanish. A directory that normalises to
    // nothing is dropped silently, as archives of "." start with one, but a file without a name is
    // a problem. Any ".." part is refused, even in "a/../b", which would resolve inside the
    // archive; "..." and "b." are ordinary names. An invalid byte becomes U+FFFD, the bytes ef bf
    // bd.
    const std::vector<Case> cases{
        {"./dir/", '5', {"dir"}, {}},
        {"./a//b/", '0', {"a/b"}, {}},
        {"./", '5', {}, {}},
        {".", '5', {}, {}},
        {"./", '0', {}, {"an entry has no name"}},
        {"../x", '0', {}, {"an entry's name leaves the archive (../x)"}},
        {"/etc/x", '0', {}, {"an entry's name leaves the archive (/etc/x)"}},
        {"a/../b", '5', {}, {"an entry's name leaves the archive (a/../b)"}},
        {"bad\xff", '0', {"bad\xef\xbf\xbd"}, {}},
        {"caf\xc3\xa9/./x", '0', {"caf\xc3\xa9/x"}, {}},
        {"d\xc3\xa9j\xc3\xa0/x", '0', {"d\xc3\xa9j\xc3\xa0/x"}, {}},
        {"a/.../b.", '0', {"a/.../b."}, {}},
        {std::string(99, 'n') + "/", '5', {std::string(99, 'n')}, {}},
        {std::string(100, 'n'), '0', {std::string(100, 'n')}, {}},  // the whole field, no zero byte
    };
    for (const auto& testCase : cases) {
        const auto listing =
            listBytes(TarBuilder().header({.name = testCase.name, .type = testCase.type}).endMarker().bytes());
        EXPECT_EQ(paths(listing), testCase.paths) << testCase.name;
        EXPECT_EQ(problemTexts(listing), testCase.problems) << testCase.name;
    }
}

// The accented letter followed by the combining mark U+0301 counts as one character: 3 + 70 + 1 +
// 6 = 80. Counting code points would leave five of the closing letters and counting bytes three,
// so this also shows that the cut does not split a letter from its accent.
TEST_F(TarListing, NameLeavingTheArchiveIsShownWithItsFirst80Characters) {
    const std::string name = "../" + std::string(70, 'n') + "\xc3\xa9\xcc\x81" + std::string(20, 'm');
    const auto listing = listBytes(TarBuilder().pax({{"path", name}}).file("ignored", "").endMarker().bytes());
    const std::string shown = "../" + std::string(70, 'n') + "\xc3\xa9\xcc\x81" + std::string(6, 'm');
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry's name leaves the archive (" + shown + ")"});
}

// Old GNU headers use the bytes of the ustar prefix field for other data, such as times and sparse
// maps. Joining them to the name would invent directories, so the magic decides whether the prefix
// is read.
TEST_F(TarListing, UstarPrefixIsJoinedButAGnuHeaderPrefixIsIgnored) {
    const auto posix = listBytes(TarBuilder().header({.name = "c", .prefix = "a/b"}).endMarker().bytes());
    EXPECT_EQ(paths(posix), std::vector<std::string>{"a/b/c"});
    const auto gnu = listBytes(
        TarBuilder().header({.name = "c", .prefix = "a/b", .magic = TarBuilder::Magic::gnu}).endMarker().bytes());
    EXPECT_EQ(paths(gnu), std::vector<std::string>{"c"});
}

// Directories and links normally have no data, but a size in their header still has to be skipped
// in whole blocks: 600 bytes take 1024 and 3 bytes take 512. Otherwise the parser would take the
// letters for the next header.
TEST_F(TarListing, EntriesOfEveryKindSkipTheirSize) {
    const auto archive = TarBuilder()
                             .header({.name = "dir", .type = '5', .size = 600}, std::string(600, 'd'))
                             .header({.name = "link", .type = '2', .size = 3}, "abc")
                             .file("after", "1")
                             .endMarker()
                             .bytes();
    EXPECT_EQ(paths(listBytes(archive)), (std::vector<std::string>{"dir", "link", "after"}));
}

// A first byte with its high bit set marks a binary, big-endian number instead of octal digits.
// Byte 4 of 12 has seven bytes after it, so 0x40 there means 2^6 * 2^56 = 2^62. The entry is still
// listed with that size before the problem ends the listing.
TEST_F(TarListing, HugeSizesAreReadInBase256AndRefusedFrom2To62) {
    std::string base256(12, '\0');
    base256[0] = static_cast<char>(0x80);
    base256[4] = 0x40;  // 2^62
    const auto listing = listBytes(TarBuilder().header({.name = "huge", .rawSizeField = base256}).endMarker().bytes());
    EXPECT_EQ(listing.entries, (std::vector<Entry>{{"huge", EntryKind::file, std::uint64_t{1} << 62}}));
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry is too large"});
}

// --- metadata records -------------------------------------------------------------------------

TEST_F(TarListing, LongNamesAndPaxPathsNameTheNextEntry) {
    // 155 bytes, more than the 100 the header's name field can hold, which is the case these
    // records exist for.
    const auto longName = std::string(150, 'l') + "/file";
    const auto gnu = listBytes(TarBuilder().longName(longName).file("header-name", "1").endMarker().bytes());
    EXPECT_EQ(paths(gnu), std::vector<std::string>{longName});

    // When a pax path and a GNU long name both precede an entry, the later record wins. This pair
    // and the next one differ only in their order.
    const auto both = listBytes(
        TarBuilder().pax({{"path", "from-pax"}}).longName("from-gnu").file("header-name", "").endMarker().bytes());
    EXPECT_EQ(paths(both), std::vector<std::string>{"from-gnu"});

    const auto paxLast = listBytes(
        TarBuilder().longName("from-gnu").pax({{"path", "from-pax"}}).file("header-name", "").endMarker().bytes());
    EXPECT_EQ(paths(paxLast), std::vector<std::string>{"from-pax"});

    // A pending name is used up by the entry it names; "second" must fall back to its own header.
    const auto onlyOnce =
        listBytes(TarBuilder().longName("long").file("first", "").file("second", "").endMarker().bytes());
    EXPECT_EQ(paths(onlyOnce), (std::vector<std::string>{"long", "second"}));

    // Type K carries a long link target. Its data has to be skipped without being taken for the
    // entry's name.
    const auto linkName = listBytes(TarBuilder().metadata('K', "target").file("entry", "").endMarker().bytes());
    EXPECT_EQ(paths(linkName), std::vector<std::string>{"entry"});
}

// The header says 0 bytes but the pax record says 1000, which fill two blocks, so 1024 raw bytes
// follow. Had the header's size been used, the first block of letters would be parsed as a damaged
// header and "next" would not be found.
TEST_F(TarListing, PaxSizeOverridesTheHeaderAndIsSkipped) {
    const auto archive = TarBuilder()
                             .pax({{"size", "1000"}})
                             .header({.name = "big", .size = 0})
                             .raw(std::string(1024, 'z'))
                             .file("next", "1")
                             .endMarker()
                             .bytes();
    const auto listing = listBytes(archive);
    EXPECT_EQ(listing.entries, (std::vector<Entry>{{"big", EntryKind::file, 1000}, {"next", EntryKind::file, 1}}));
    EXPECT_TRUE(listing.isComplete());
}

TEST_F(TarListing, PaxSizeReadsAsTheStandardConversionDoes) {
    struct Case {
        std::string value;
        std::optional<std::uint64_t> size;  // nothing: the header is refused
    };
    // One leading sign is allowed, so "+5" is 5 and "-0" is 0, but "-5" is refused instead of
    // wrapping round to a huge unsigned value. Trailing text and an empty value are refused as
    // well. The last value is 2^64, one more than 64 bits can hold.
    const std::vector<Case> cases{{"+5", 5},
                                  {"-0", 0},
                                  {"-5", std::nullopt},
                                  {"5x", std::nullopt},
                                  {"", std::nullopt},
                                  {"18446744073709551616", std::nullopt}};
    for (const auto& testCase : cases) {
        // The data has as many bytes as the pax size says, 5 for "+5" and none for "-0", so
        // finding "next" proves that the right amount was skipped.
        const std::string data(testCase.size.value_or(0), 'z');
        const auto listing = listBytes(TarBuilder()
                                           .pax({{"size", testCase.value}})
                                           .header({.name = "f"}, data)
                                           .file("next", "")
                                           .endMarker()
                                           .bytes());
        if (testCase.size) {
            EXPECT_EQ(listing.entries,
                      (std::vector<Entry>{{"f", EntryKind::file, *testCase.size}, {"next", EntryKind::file, 0}}))
                << testCase.value;
            EXPECT_TRUE(listing.isComplete()) << testCase.value;
        } else {
            EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry's pax header is damaged"})
                << testCase.value;
        }
    }
    EXPECT_EQ(TarArchive::parseUnsignedDecimal("+5"), 5u);
    EXPECT_EQ(TarArchive::parseUnsignedDecimal("-0"), 0u);
}

TEST_F(TarListing, PaxProblems) {
    struct Case {
        const char* what;
        // Just the metadata under test; the loop appends the entry it applies to and the end
        // marker.
        TarBuilder archive;
        std::vector<std::string> problems;
    };
    // A pax record is "length key=value" plus a line feed, and the length counts the whole record,
    // its own digits included. "4 =\n" is four bytes and passes. "30 path=abc\n" claims 30 bytes
    // but has 12, "11 path=abc" has the right length but ends without a line feed, and "2 \n" is
    // three bytes long. Zero padding after the last record is tolerated, other data after a zero
    // is not. Global path and linkpath are refused because they would apply to all entries that
    // follow.
    const std::vector<Case> cases{
        {"sparse map", TarBuilder().pax({{"mtime", "1"}, {"GNU.sparse.map", "0,1"}}), {}},
        {"star sparse size", TarBuilder().pax({{"SCHILY.realsize", "10"}}), {}},
        {"sparse key in a global header", TarBuilder().pax({{"SUN.holesdata", "x"}}, true), {}},
        {"sparse size not a number",
         TarBuilder().pax({{"GNU.sparse.realsize", "1x"}}),
         {"an entry's pax header is damaged"}},
        {"empty sparse name", TarBuilder().pax({{"GNU.sparse.name", ""}}), {"an entry's pax header is damaged"}},
        {"global path",
         TarBuilder().pax({{"mtime", "1"}, {"path", "x"}}, true),
         {"a global pax header sets path for the entries after it, which this reader does not support"}},
        {"global linkpath",
         TarBuilder().pax({{"linkpath", "x"}}, true),
         {"a global pax header sets linkpath for the entries after it, which this reader does not support"}},
        {"global mtime only", TarBuilder().pax({{"mtime", "1"}, {"comment", "hi"}}, true), {}},
        {"empty path", TarBuilder().pax({{"path", ""}}), {"an entry's pax header is damaged"}},
        {"path with a zero byte",
         TarBuilder().pax({{"path", std::string("a\0b", 3)}}),
         {"an entry's pax header is damaged"}},
        {"length past the data", TarBuilder().metadata('x', "30 path=abc\n"), {"an entry's pax header is damaged"}},
        {"no line feed", TarBuilder().metadata('x', "11 path=abc"), {"an entry's pax header is damaged"}},
        {"no equals sign", TarBuilder().metadata('x', "9 pathab\n"), {"an entry's pax header is damaged"}},
        {"length not a number", TarBuilder().metadata('x', "1a path=abc\n"), {"an entry's pax header is damaged"}},
        {"length too short", TarBuilder().metadata('x', "2 \n"), {"an entry's pax header is damaged"}},
        {"data after zero",
         TarBuilder().metadata('x', TarBuilder::paxRecord("path", "p") + std::string("\0x", 2)),
         {"an entry's pax header is damaged"}},
        {"zeros after the records",
         TarBuilder().metadata('x', TarBuilder::paxRecord("path", "p") + std::string(3, '\0')),
         {}},
        {"empty key", TarBuilder().metadata('x', "4 =\n"), {}},
        {"empty record", TarBuilder().metadata('x', ""), {}},
        {"empty long name",
         TarBuilder().metadata('L', std::string("\0\0", 2)),
         {"an entry's long name record is empty"}},
    };
    for (const auto& testCase : cases) {
        // The cases are const and file() changes the builder, so a copy is extended.
        auto archive = testCase.archive;
        const auto listing = listBytes(archive.file("f", "").endMarker().bytes());
        EXPECT_EQ(problemTexts(listing), testCase.problems) << testCase.what;
    }
}

// A second pax header that says nothing about the path must leave the pending one alone; pending
// values are dropped by the entry that uses them and not by the next record.
TEST_F(TarListing, PendingPathFromPaxSurvivesFurtherMetadata) {
    const auto listing =
        listBytes(TarBuilder().pax({{"path", "named"}}).pax({{"mtime", "5"}}).file("header", "").endMarker().bytes());
    EXPECT_EQ(paths(listing), std::vector<std::string>{"named"});
}

// --- limits ----------------------------------------------------------------------------------

TEST_F(TarListing, DefaultLimits) {
    const Limits limits;
    EXPECT_EQ(limits.maxEntries, 200000);
    EXPECT_EQ(limits.maxExpandedBytes, 8589934592ULL);
    EXPECT_EQ(limits.maxMetadataBytes, 1048576);
}

// With a limit of 2 the third entry is recorded first and then found to be too many, so "c" is
// kept and "d" is not reached. The digest covers the kept extra entry too: three lines of nine
// bytes each, 27 in all.
TEST_F(TarListing, TooManyEntriesKeepsTheEntryThatWentOver) {
    const auto archive = TarBuilder().file("a", "").file("b", "").file("c", "").file("d", "").endMarker().bytes();
    const auto listing = listBytes(archive, Limits{.maxEntries = 2});
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"more than 2 entries"});
    EXPECT_EQ(listing.digest, digestOfLines(std::string("a\0file\0"
                                                        "0\nb\0file\0"
                                                        "0\nc\0file\0"
                                                        "0\n",
                                                        27)));

    // The limit is inclusive: exactly two entries followed by the end marker raise no problem.
    const auto exact = listBytes(TarBuilder().file("a", "").file("b", "").endMarker().bytes(), Limits{.maxEntries = 2});
    EXPECT_TRUE(exact.isComplete());
}

TEST_F(TarListing, TooManyEntriesUsesTheLocaleGrouping) {
    TarBuilder builder;
    // The loop includes 1000, so 1001 files are added, one past the limit. That is the smallest
    // archive whose message has a number long enough to show the thousands separator.
    for (int i = 0; i <= 1000; ++i) {
        builder.file(fmt::format("f{}", i), "");
    }
    const auto listing = listBytes(builder.endMarker().bytes(), Limits{.maxEntries = 1000});
    EXPECT_EQ(listing.entries.size(), 1001u);
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"more than 1,000 entries"});
}

TEST_F(TarListing, MetadataLargerThanTheLimitIsRefusedAndOneOfExactlyTheLimitIsRead) {
    const Limits limits{.maxMetadataBytes = 1048576};
    // One pax record of exactly `size` bytes.
    const auto record = [](std::size_t size) {
        // The length counts its own digits, so for 1048577 the head "1048577 comment=" takes 16
        // bytes, the line feed one, and 1048560 letters fill the rest. The assertions on size()
        // below check this sum.
        const std::string head = std::to_string(size) + " comment=";
        return head + std::string(size - head.size() - 1, 'c') + "\n";
    };
    const auto tooLarge = record(1048577);
    ASSERT_EQ(tooLarge.size(), 1048577u);
    const auto refused = listBytes(TarBuilder().metadata('x', tooLarge).file("f", "").endMarker().bytes(), limits);
    // Unlike the entry limit, this number appears without grouping, because it is passed to the
    // message as ready text rather than as a number to format.
    EXPECT_EQ(problemTexts(refused), std::vector<std::string>{"an entry's metadata is larger than 1048576 bytes"});
    EXPECT_EQ(refused.problems[0].arguments(),
              std::vector<LocalizedMessage::Argument>{LocalizedMessage::Argument::text("1048576")});

    const auto exact = record(1048576);
    ASSERT_EQ(exact.size(), 1048576u);
    const auto read = listBytes(TarBuilder().metadata('x', exact).file("f", "").endMarker().bytes(), limits);
    EXPECT_EQ(paths(read), std::vector<std::string>{"f"});
    EXPECT_TRUE(read.isComplete());
}

// The file is larger than 1000 bytes and arrives in one step. The step's size is added to the
// total before any of it is parsed, so not even "a" is listed, although its header lies within the
// first 512 bytes. The text uses decimal units, so 1000 bytes are 1.00 kB.
TEST_F(TarListing, ExpansionLimitIsTestedBeforeEachChunkIsParsed) {
    const auto archive = TarBuilder().file("a", std::string(2000, 'a')).file("b", "").endMarker().bytes();
    const auto listing = listBytes(archive, Limits{.maxExpandedBytes = 1000});
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"it expands to more than 1.00 kB"});
    // An archive whose size equals the limit passes; only a larger total is refused.
    EXPECT_TRUE(listBytes(archive, Limits{.maxExpandedBytes = archive.size()}).isComplete());
}

TEST(TarArchiveParser, StandardExpansionLimitIs8Point59GB) {
    // The parser takes the data of one 9 GiB entry in 1 MiB chunks; only the count matters.
    TarArchive::Parser parser{Limits{}};
    // The octal digits mean 8^11 + 8^10 = 8 GiB + 1 GiB. The entry must be larger than the limit
    // so that the chunks below are still its data when the limit is reached.
    const auto header = TarBuilder().header({.name = "huge", .rawSizeField = "110000000000"}).bytes();
    parser.feed(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
    // The chunk is all zeros, but inside an entry's data zeros are skipped and not taken for an
    // end marker. One buffer is fed again and again, so no gigabytes are allocated.
    const std::vector<std::uint8_t> chunk(1 << 20);
    int chunks = 0;
    // The parser reports that it is done as soon as the limit is passed, and that alone ends this
    // loop. After 8191 chunks the total is still 1 MiB minus 512 bytes short of 8 GiB.
    while (!parser.isDone()) {
        parser.feed(chunk);
        ++chunks;
    }
    EXPECT_EQ(chunks, 8192);  // 512 header bytes + 8192 MiB is the first count past 8 GiB
    const auto listing = parser.finish();
    EXPECT_EQ(paths(listing), std::vector<std::string>{"huge"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"it expands to more than 8.59 GB"});
}

// Two archives with the same paths, kinds and sizes get the same digest even if the data, time and
// owner differ. One byte more in "a" changes the size in its line and thereby the digest.
TEST_F(TarListing, DigestIgnoresContentsTimesAndOwners) {
    const auto first = listBytes(
        TarBuilder().header({.name = "a", .size = 3, .mtime = 1, .uid = 1}, "abc").directory("d").endMarker().bytes());
    const auto second = listBytes(TarBuilder()
                                      .header({.name = "a", .size = 3, .mtime = 99999, .uid = 501}, "xyz")
                                      .directory("d")
                                      .endMarker()
                                      .bytes());
    EXPECT_EQ(first.digest, second.digest);
    const auto other =
        listBytes(TarBuilder().header({.name = "a", .size = 4}, "abcd").directory("d").endMarker().bytes());
    EXPECT_NE(first.digest, other.digest);
}

TEST_F(TarListing, DigestCoversEveryEntryBeforeAProblemOfAnyLength) {
    // Kilobytes of entry lines, one of them longer than all the others together, then damage.
    TarBuilder builder;
    std::string lines;
    // Adds a file and its expected digest line together, so that both stay in the same order. The
    // line's size is 0 because the file has no data.
    const auto add = [&](const std::string& path) {
        builder.file(path, "");
        lines += path + std::string("\0file\0", 6) + "0\n";
    };
    for (int index = 0; index < 400; ++index) {
        add("folder/entry-with-a-name-of-forty-bytes-" + std::to_string(index));
    }
    const std::string longPath = "long/" + std::string(20000, 'l');
    // This path does not fit a header's name field, so a pax record supplies it and add() cannot
    // be used. Its digest line is written by hand and must contain the long path, not "ignored".
    builder.pax({{"path", longPath}}).file("ignored", "");
    lines += longPath + std::string("\0file\0", 6) + "0\n";
    add("last");
    const auto listing = listBytes(builder.header({.name = "bad", .checksumError = 1}).bytes());
    // 400 numbered files, the long path and "last". The damaged header after them adds no entry,
    // and the digest must still cover the lines of all 402, including any that were held back for
    // hashing when the problem came up.
    EXPECT_EQ(listing.entries.size(), 402U);
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"an entry header is damaged"});
    EXPECT_EQ(listing.digest, digestOfLines(lines));
}

// Later problems are left out of the summary with no hint that there were more, so a caller that
// needs them has to read the list itself.
TEST_F(TarListing, ProblemSummaryJoinsTheFirstTwoProblems) {
    TarArchiveListing listing;
    listing.problems = {"one", "two", "three"};
    EXPECT_EQ(listing.problemSummary().english, "one; two");
}

// --- gzip ----------------------------------------------------------------------------------

TEST_F(TarListing, ListsGzipWithEveryOptionalHeaderField) {
    const auto tar = TarBuilder().file("a", "1").endMarker().bytes();
    testing::GzipHeaderOptions options;
    options.extra = "xx";
    options.name = "a.tar";
    options.comment = "made by a test";
    options.headerCrc = true;
    options.extraFlags = 0x01;  // the text flag is ignored
    const auto listing = listBytes(testing::gzipMember(tar, options));
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_TRUE(listing.isComplete());
    // The digest is taken over the entry lines, not over the file's bytes, so compressing an
    // archive does not change it.
    EXPECT_EQ(listing.digest, listBytes(tar).digest);
}

// Gzip defines only method 8, deflate, and flag 0x20 is one of its reserved bits. A name must end
// in a zero byte, which 70,000 letters do not supply within the range searched. Ten fixed bytes
// plus "x" and its zero make 12, so that case is a full header with nothing after it.
TEST_F(TarListing, UnsupportedGzipHeadersAreRefusedBeforeAnyData) {
    const auto tar = TarBuilder().file("a", "1").endMarker().bytes();
    testing::GzipHeaderOptions method;
    method.method = 7;
    testing::GzipHeaderOptions reserved;
    reserved.extraFlags = 0x20;
    testing::GzipHeaderOptions endlessName;
    endlessName.name = std::string(70000, 'n');
    endlessName.nameUnterminated = true;
    testing::GzipHeaderOptions headerOnly;
    headerOnly.name = "x";
    const std::vector<std::pair<const char*, std::string>> cases{
        {"method 7", testing::gzipMember(tar, method)},
        {"reserved flag", testing::gzipMember(tar, reserved)},
        {"name without zero within 65536 bytes", testing::gzipMember(tar, endlessName)},
        {"only a header", testing::gzipMember(tar, headerOnly).substr(0, 12)},
        {"magic alone", std::string("\x1f\x8b", 2)},
    };
    for (const auto& [what, bytes] : cases) {
        const auto listing = listBytes(bytes);
        EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"not a gzip archive this reader supports"}) << what;
        // Refused before any decoding, so there is no digest at all, in contrast to compressed
        // data that fails later on.
        EXPECT_EQ(listing.digest, "") << what;
    }
}

// The first member holds a tar with no end marker, so the parser has to carry on into the second
// member's output. The digest equals that of the two plain parts joined.
TEST_F(TarListing, EveryGzipMemberIsRead) {
    const auto first = TarBuilder().file("a", "1").bytes();
    const auto second = TarBuilder().file("b", "2").endMarker().bytes();
    const auto listing = listBytes(testing::gzipMember(first) + testing::gzipMember(second));
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(listing.isComplete()) << ::testing::PrintToString(problemTexts(listing));
    EXPECT_EQ(listing.digest, listBytes(first + second).digest);
}

// Data after the tar's end marker adds no entries, but it is still decoded and checked, since
// damage there shows that the file as a whole is not intact. Thus "b" is not listed in any of
// these cases, yet a later member that is cut or corrupt makes the listing incomplete.
TEST_F(TarListing, WhatFollowsTheLastGzipMemberMustBeZerosOrAWholeMember) {
    const auto tar = TarBuilder().file("a", "1").endMarker().bytes();
    const auto member = testing::gzipMember(tar);
    const auto later = testing::gzipMember(TarBuilder().file("b", "2").endMarker().bytes());
    std::string laterWrongCrc = later;
    // A gzip member ends with eight bytes, a four-byte CRC-32 and then the four-byte length of the
    // uncompressed data. Offset size - 8 is therefore the first CRC byte; the compressed data
    // itself stays valid.
    laterWrongCrc[later.size() - 8] = static_cast<char>(laterWrongCrc[later.size() - 8] ^ 1);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases{
        {"zero bytes, as gzip passes over", member + std::string(700, '\0'), {}},
        {"a whole member past the end marker", member + later, {}},
        {"text after the member", member + "garbage", {"the compressed data is damaged"}},
        {"text after zero bytes", member + std::string(8, '\0') + "x", {"the compressed data is damaged"}},
        {"a later member cut short", member + later.substr(0, later.size() - 3), {"the compressed data ends early"}},
        {"a later member damaged", member + laterWrongCrc, {"the compressed data is damaged"}},
    };
    for (const auto& [what, bytes, problems] : cases) {
        const auto listing = listBytes(bytes);
        EXPECT_EQ(paths(listing), std::vector<std::string>{"a"}) << what;
        EXPECT_EQ(problemTexts(listing), problems) << what;
    }
}

// In the first two cases the compressed data decodes without error and only the comparison with
// the trailer fails, once in the checksum and once in the length at size - 4. With the whole
// trailer gone, the file counts as cut short and not as damaged.
TEST_F(TarListing, TheGzipTrailerIsChecked) {
    const auto tar = TarBuilder().file("a", "1").file("b", randomBytes(5000, 4)).endMarker().bytes();
    const auto member = testing::gzipMember(tar);
    std::string wrongCrc = member;
    wrongCrc[member.size() - 8] = static_cast<char>(wrongCrc[member.size() - 8] ^ 1);
    std::string wrongLength = member;
    wrongLength[member.size() - 4] = static_cast<char>(wrongLength[member.size() - 4] ^ 1);
    EXPECT_EQ(problemTexts(listBytes(wrongCrc)), std::vector<std::string>{"the compressed data is damaged"});
    EXPECT_EQ(problemTexts(listBytes(wrongLength)), std::vector<std::string>{"the compressed data is damaged"});
    EXPECT_EQ(problemTexts(listBytes(member.substr(0, member.size() - 8))),
              std::vector<std::string>{"the compressed data ends early"});
}

// The 200,000 random bytes of "b" make up nearly the whole compressed file, so its middle falls
// inside them. The header of "b" has been decoded by then and that of "c" has not.
TEST_F(TarListing, TruncatedGzipKeepsTheEntriesDecodedSoFar) {
    const auto tar = TarBuilder().file("a", "1").file("b", randomBytes(200000, 1)).file("c", "3").endMarker().bytes();
    const auto member = testing::gzipMember(tar);
    const auto listing = listBytes(member.substr(0, member.size() / 2));
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the compressed data ends early"});
}

// The tar parser is already finished when the decoder meets the bad bytes, so the error has to be
// taken from the decoder even when the same step delivered the end marker.
TEST_F(TarListing, DamageInTheStepThatReachedTheEndMarkerIsReported) {
    const auto tar = TarBuilder().file("a", "1").file("b", "2").endMarker().bytes();
    // 0xff starts a block of the reserved type 3, which every decoder rejects.
    const auto listing = listBytes(testing::gzipWrapped(testing::deflateFlushed(tar) + std::string(4, '\xff')));
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the compressed data is damaged"});
}

// 3 MiB of random data lie between the end marker and the bad bytes, so decoding has to go on for
// many steps after the last entry. Stopping at the marker would pass this file as complete.
TEST_F(TarListing, DamageFarPastTheEndMarkerIsStillFound) {
    const auto tar = TarBuilder().file("a", "1").endMarker().raw(randomBytes(3 << 20, 2)).bytes();
    const auto listing = listBytes(testing::gzipWrapped(testing::deflateFlushed(tar) + std::string(4, '\xff')));
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the compressed data is damaged"});
}

// Zeros compress extremely well, so a small file can expand a great deal after its last entry. The
// total keeps counting there; the limit of 2 * 2^20 = 2097152 bytes appears as 2.10 MB.
TEST_F(TarListing, DataPastTheEndMarkerCountsAgainstTheExpansionLimit) {
    const auto tar = TarBuilder().file("a", "1").endMarker().raw(std::string(4 << 20, '\0')).bytes();
    const auto listing = listBytes(testing::gzipMember(tar), Limits{.maxExpandedBytes = 2 << 20});
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"it expands to more than 2.10 MB"});
}

// A decoder error takes the place of the message about the absent end marker. One problem is
// reported, the one that explains why the tar stopped.
TEST_F(TarListing, DamageBeforeTheEndMarkerIsReported) {
    const auto tar = TarBuilder().file("a", "1").bytes();
    const auto listing = listBytes(testing::gzipWrapped(testing::deflateFlushed(tar) + std::string(4, '\xff')));
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the compressed data is damaged"});
}

// Here the gzip member is intact and the tar inside it is too short, so the message is the same as
// for a plain tar without an end marker.
TEST_F(TarListing, GzipStreamEndingBeforeTheTarEndMarker) {
    const auto listing = listBytes(testing::gzipMember(TarBuilder().file("a", "1").bytes()));
    EXPECT_EQ(paths(listing), std::vector<std::string>{"a"});
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the archive ends before its end marker"});
}

TEST_F(TarListing, GzipMagicWithTooFewBytesForXzIsStillGzip) {
    // Fewer than six bytes can never be xz; the gzip header check then refuses them.
    EXPECT_EQ(problemTexts(listBytes(std::string("\x1f\x8b\x08", 3))),
              std::vector<std::string>{"not a gzip archive this reader supports"});
    // One byte is read as a plain tar that ends at once.
    EXPECT_EQ(problemTexts(listBytes("\x1f")), std::vector<std::string>{"the archive ends before its end marker"});
}

// --- xz --------------------------------------------------------------------------------------

TEST_F(TarListing, ListsXz) {
    const auto tar = TarBuilder().directory("d/").file("d/a", "1").endMarker().bytes();
    const auto listing = listBytes(testing::xzStream(tar));
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"d", "d/a"}));
    EXPECT_TRUE(listing.isComplete());
}

// The stream is mostly the 100,000 random bytes of "a", so both the cut and the changed byte fall
// in that file's data.
TEST_F(TarListing, TruncatedAndDamagedXz) {
    const auto tar = TarBuilder().file("a", randomBytes(100000, 3)).file("b", "2").endMarker().bytes();
    const auto stream = testing::xzStream(tar);
    const auto truncated = listBytes(stream.substr(0, stream.size() / 2));
    EXPECT_TRUE(truncated.problems.size() == 1) << ::testing::PrintToString(problemTexts(truncated));
    EXPECT_TRUE(problemTexts(truncated) == std::vector<std::string>{"the compressed data ends early"} ||
                problemTexts(truncated) == std::vector<std::string>{"the compressed data is damaged"});

    std::string damaged = stream;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    const auto listing = listBytes(damaged);
    EXPECT_EQ(problemTexts(listing), std::vector<std::string>{"the compressed data is damaged"});
    // Decoding had begun before the damage was found, so a digest exists. The empty one is kept
    // for archives that were refused outright.
    EXPECT_FALSE(listing.digest.empty());

    // These six bytes are the whole xz signature, which is enough to be recognised as xz and then
    // to end early. The literal is split because the hex escape would otherwise take in the "7"
    // after it.
    EXPECT_EQ(problemTexts(listBytes(std::string("\xfd"
                                                 "7zXZ\0",
                                                 6))),
              std::vector<std::string>{"the compressed data ends early"});
}

// --- archives made by tar, gzip and xz -------------------------------------------------------

// An archive as an interrupted download leaves it in a file allocated to its full size: the
// first half, zeros after.
std::string firstHalfThenZeros(const std::string& archive) {
    // The total length stays the same, also when it is odd: of 5 bytes, 2 are kept and 3 become
    // zeros. A check of the file size alone could therefore not notice the loss.
    return archive.substr(0, archive.size() / 2) + std::string(archive.size() - archive.size() / 2, '\0');
}

// A byte in the middle of the archive flipped: inside the stored (incompressible) data of the
// first file, where only the checks at the stream's end notice it.
std::string middleByteFlipped(std::string archive) {
    // A quarter of the way in, not half. The archives used here are a little over 40,000 bytes, so
    // this is somewhere past byte 10,000 and within the 20,000 random bytes of a.bin. The string
    // is passed by value, so the caller's archive is not changed.
    archive[archive.size() / 4] = static_cast<char>(archive[archive.size() / 4] ^ 0x10);
    return archive;
}

TEST_F(TarListing, DamagedDownloadsFromRealToolsAreNeverComplete) {
    // A disk image of zeros between two incompressible files: zeros written over its compressed
    // run decode as more zeros, so a hole there reads as the tar end marker.
    tree.file("src/a.bin", randomBytes(20000, 5));
    tree.file("src/disk.img", std::string(4000000, '\0'));
    tree.file("src/z.bin", randomBytes(20000, 6));
    // The -k option makes gzip keep x.tar, which xz then needs as its input.
    testing::runShell(tree.path(), "tar -cf x.tar -C src a.bin disk.img z.bin && gzip -9 -k x.tar && xz -k x.tar");
    const std::vector<std::string> all{"a.bin", "disk.img", "z.bin"};
    for (const char* name : {"x.tar.gz", "x.tar.xz"}) {
        const std::string archive = testing::contentsOf(tree.path(name));
        // The untouched archive must list in full first; otherwise the damaged copies below could
        // fail for some other reason and prove nothing.
        EXPECT_EQ(paths(listBytes(archive)), all) << name;
        EXPECT_TRUE(listBytes(archive).isComplete()) << name;
        // The last 8 bytes are exactly gzip's trailer. For xz they are part of its 12-byte footer,
        // so the cut hits the closing checks of both formats.
        const std::vector<std::pair<const char*, std::string>> damaged{
            {"first half, then zeros", firstHalfThenZeros(archive)},
            {"a byte flipped", middleByteFlipped(archive)},
            {"the last 8 bytes cut", archive.substr(0, archive.size() - 8)},
        };
        for (const auto& [what, bytes] : damaged) {
            const auto listing = listBytes(bytes);
            // Which entries were found is not asserted, since that depends on where the damage
            // falls. What matters is that the listing does not claim to be complete.
            EXPECT_FALSE(listing.isComplete())
                << name << ", " << what << ": " << ::testing::PrintToString(paths(listing));
            for (const auto& problem : problemTexts(listing)) {
                EXPECT_TRUE(problem == "the compressed data is damaged" || problem == "the compressed data ends early")
                    << name << ", " << what << ": " << problem;
            }
        }
    }
}

TEST_F(TarListing, GzipMembersConcatenatedByCatListAsOneArchive) {
    // Two halves of one tar, each compressed on its own and joined, as `cat` or a parallel
    // compressor leaves them.
    tree.file("src/a", "1");
    tree.file("src/b", randomBytes(3000, 7));
    // tail counts bytes from 1, so +1025 starts right after the 1024 bytes that head took and
    // nothing is lost or doubled. The first member has no end marker, so listing must go on into
    // the second.
    testing::runShell(tree.path(),
                      "tar -cf x.tar -C src a b && head -c 1024 x.tar | gzip -c > two.tar.gz && "
                      "tail -c +1025 x.tar | gzip -c >> two.tar.gz");
    const auto listing = listBytes(testing::contentsOf(tree.path("two.tar.gz")));
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(listing.isComplete()) << ::testing::PrintToString(problemTexts(listing));
}

TEST_F(TarListing, OtherCompressionsAreRefusedForATool) {
    tree.file("src/a", "1");
    // The last command writes the older lzma format with a 3 MiB dictionary, which is not a power
    // of two, so detection must not depend on the usual dictionary sizes. That format has no real
    // signature; with default settings it just begins with the byte 0x5d, a "]".
    testing::runShell(tree.path(),
                      "tar -cf x.tar -C src a && bzip2 -k x.tar && zstd -q x.tar && lzma -k x.tar && "
                      "xz --format=lzma --lzma1=preset=1,dict=3MiB -c x.tar > x.dict3.lzma");
    for (const char* name : {"x.tar.bz2", "x.tar.zst", "x.tar.lzma", "x.dict3.lzma"}) {
        const auto listing = listBytes(testing::contentsOf(tree.path(name)));
        EXPECT_EQ(problemTexts(listing),
                  std::vector<std::string>{"compressed in a format this reader does not support"})
            << name;
        EXPECT_EQ(listing.digest, "") << name;
    }
    // Tar names that begin as a signature would are still tar names.
    for (const char* name : {"BZh", "BZhx", "LZIq", "]"}) {
        // A tar header begins with the name field, so these names are the very first bytes of the
        // file. Detection has to look further than the opening letters before it refuses an
        // archive.
        const auto listing = listBytes(TarBuilder().file(name, "1").endMarker().bytes());
        EXPECT_EQ(paths(listing), std::vector<std::string>{name});
        EXPECT_TRUE(listing.isComplete()) << name;
    }
}

TEST_F(TarListing, SparseFilesAreListedWithTheirRealSize) {
    // Thirty stretches of data in a file of holes: more map entries than an old GNU header
    // holds, so extension blocks follow it.
    testing::runShell(tree.path(),
                      "mkdir src && truncate -s 3000000 src/disk.img && "
                      "for i in $(seq 0 29); do printf x | dd of=src/disk.img bs=1 seek=$((i * 65536)) "
                      "conv=notrunc status=none; done && echo 1 > src/after");
    const std::vector<std::pair<const char*, const char*>> formats{
        {"old GNU", "--format=gnu"},
        {"pax 0.0", "--format=pax --sparse-version=0.0"},
        {"pax 0.1", "--format=pax --sparse-version=0.1"},
        {"pax 1.0", "--format=pax --sparse-version=1.0"},
    };
    // Each format records the real size elsewhere: the old GNU one in the header, the pax ones in
    // GNU.sparse records, and version 1.0 also puts the map at the start of the file's data.
    // Listing "after" correctly shows that the map and the stored data were skipped exactly.
    for (const auto& [what, options] : formats) {
        testing::runShell(tree.path(), fmt::format("tar -S {} -cf x.tar -C src disk.img after", options));
        const auto listing = listBytes(testing::contentsOf(tree.path("x.tar")));
        // 3000000 is the size with its holes, far more than the thirty stored stretches. "after"
        // has 2 bytes because echo adds a line feed.
        EXPECT_EQ(listing.entries, (std::vector<Entry>{{TarArchive::EntryPath("disk.img"), EntryKind::file, 3000000},
                                                       {TarArchive::EntryPath("after"), EntryKind::file, 2}}))
            << what;
        EXPECT_TRUE(listing.isComplete()) << what << ": " << ::testing::PrintToString(problemTexts(listing));
    }
}

// --- field helpers ---------------------------------------------------------------------------

TEST(TarArchiveFields, NumericFields) {
    struct Case {
        std::string field;
        std::optional<std::uint64_t> value;
    };
    // Octal 17 is 15, and blanks or zeros alone mean 0, but a field of no bytes has no value. 21
    // sevens are 63 bits and fit; 22 need 66. In binary fields the top bit of the first byte is a
    // marker and is removed, so eight 0xff bytes give 2^63 - 1. With nine bytes, 0x80 first leaves
    // a full 64-bit number, while 0x81 would set bit 64 and is refused.
    const std::vector<Case> cases{
        {"00000000017", 15},
        {"  17 \0\0", 15},
        {std::string("\0\0\0", 3), 0},
        {"   ", 0},
        {"17 8", std::nullopt},
        {"9", std::nullopt},
        {"1x", std::nullopt},
        {"", std::nullopt},
        {"777777777777777777777", 0777777777777777777777ULL},
        {"7777777777777777777777", std::nullopt},  // needs more than 64 bits
        {std::string("\x80\x00\x00\x01\x00", 5), 256},
        {std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8), 0x7fffffffffffffffULL},
        {std::string("\x80\xff\xff\xff\xff\xff\xff\xff\xff", 9), 0xffffffffffffffffULL},
        {std::string("\x81\x00\x00\x00\x00\x00\x00\x00\x00", 9), std::nullopt},
    };
    for (const auto& testCase : cases) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(testCase.field.data()), testCase.field.size());
        EXPECT_EQ(TarArchive::parseNumericField(bytes, 0, bytes.size()), testCase.value)
            << ::testing::PrintToString(testCase.field);
    }
}

// An empty result means the path names the archive's root, and no result means it is refused.
// Callers have to keep the two apart: the root directory is skipped quietly, an absolute path or
// ".." is a problem.
TEST(TarArchiveFields, EntryPaths) {
    EXPECT_EQ(TarArchive::normalizedEntryPath("./a//b/"), "a/b");
    EXPECT_EQ(TarArchive::normalizedEntryPath("."), "");
    EXPECT_EQ(TarArchive::normalizedEntryPath("./"), "");
    EXPECT_EQ(TarArchive::normalizedEntryPath("a/.../b"), "a/.../b");
    EXPECT_EQ(TarArchive::normalizedEntryPath("/a"), std::nullopt);
    EXPECT_EQ(TarArchive::normalizedEntryPath("a/../b"), std::nullopt);
    EXPECT_EQ(TarArchive::normalizedEntryPath(".."), std::nullopt);
    for (const std::string_view name : {"", "a", "a/b", "a/.../b", ".a/b.", "a..", ".", "..", "/", "/a", "a/", "a//b",
                                        "./a", "a/.", "a/./b", "a/../b", "a/.."}) {
        // A name is normal exactly when normalising returns it unchanged. "a/" becomes "a" and is
        // not normal; ".." gives no result, which never equals a name. The empty string returns
        // itself and so counts as normal. For ASCII names the plain test must give the same
        // answer.
        EXPECT_EQ(TarArchive::isNormalEntryPath(name), TarArchive::normalizedEntryPath(name) == name) << name;
        EXPECT_EQ(TarArchive::isPlainNormalEntryPath(name), TarArchive::isNormalEntryPath(name)) << name;
    }
    // Names with bytes of 0x80 or more can be normal but are not plain. That holds for the lone
    // 0xff as well, so being normal says nothing about valid UTF-8.
    for (const std::string_view name : {"caf\xc3\xa9", "a/\xff", "\x80/b", "a/b\xc3\xa9"}) {
        EXPECT_TRUE(TarArchive::isNormalEntryPath(name)) << name;
        EXPECT_FALSE(TarArchive::isPlainNormalEntryPath(name)) << name;
    }
}

}  // namespace
}  // namespace qm
