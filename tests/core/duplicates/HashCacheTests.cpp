/*
 * Checks that HashCache finds a hash by a file's identity, keeps its table in a JSON file and
 * reads that file back within its limits. Tests of the table alone pass std::nullopt for the path.
 * Tests of the file work in a FixtureTree and judge a save by opening a second HashCache on the
 * same path, which has just the file to go by. Saves prompted by store() are made by a writer
 * beside the caller, so a test calls waitForWriter() or save(), or lets the cache go out of scope,
 * before it looks at the file.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/duplicates/HashCache.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/HashNumbers.h"
#include "support/NamedPipeRelease.h"

namespace qm {
namespace {

using testing::hashNumber;

using testing::contentsOf;

// Sets the four fields that make up a cache key and leaves the rest of the identity at its
// defaults.
FileIdentity identity(std::int64_t device, std::uint64_t inode, std::uint64_t size, double modified) {
    FileIdentity result;
    result.device = device;
    result.inode = inode;
    result.size = size;
    result.modificationTime = modified;
    return result;
}

// Identities from here differ in their inode alone. The time must stay in step with entryJSON,
// which writes the bits of this same double. If one changed without the other, entries loaded from
// a file would no longer be found.
FileIdentity identityNumber(std::uint64_t number) { return identity(1, number, 100, 1700000000.5); }

// One element of the file's array, under the key of identityNumber(inode). The hash goes in
// unchecked, so that tests can plant malformed ones.
std::string entryJSON(std::uint64_t inode, const std::string& sha256) {
    return R"({"key":{"device":1,"inode":)" + std::to_string(inode) +
           R"(,"size":100,"modified":4744917124795858944},"sha256":")" + sha256 + "\"}";
}

TEST(HashCache, KeyIsTheIdentityWithTheBitsOfItsModificationTime) {
    const auto key = HashCache::Key::of(identity(-5, 7, 9, 1700000000.5));
    // 4744917124795858944 is the 64-bit pattern of the double 1700000000.5. Keeping the pattern as
    // an integer lets the time pass through JSON without decimal rounding.
    EXPECT_EQ(key, (HashCache::Key{-5, 7, 9, 4744917124795858944ULL}));
    // Type, flags, owner and the rest play no part.
    FileIdentity other = identity(-5, 7, 9, 1700000000.5);
    other.fileType = FileType::directory;
    other.flags = FileIdentity::datalessFlag;
    other.linkCount = 3;
    EXPECT_EQ(HashCache::Key::of(other), key);
}

TEST(HashCache, WorksInMemoryWithoutAFile) {
    HashCache cache(std::nullopt);
    EXPECT_FALSE(cache.lookup(identityNumber(1)));
    // Sixty stores go past the fiftieth, at which a cache with a file asks for a save. Without a
    // path that must pass unnoticed, as must the explicit save() below.
    for (std::uint64_t number = 0; number < 60; ++number) cache.store(hashNumber(number), identityNumber(number));
    EXPECT_EQ(cache.lookup(identityNumber(1)), hashNumber(1));
    EXPECT_EQ(cache.count(), 60u);
    EXPECT_NO_THROW(cache.save());
}

TEST(HashCache, EntriesAreFoundByDeviceInodeSizeAndModificationTimeAlone) {
    HashCache cache(std::nullopt);
    cache.store(hashNumber(1), identity(1, 10, 100, 1700000000.25));
    EXPECT_EQ(cache.lookup(identity(1, 10, 100, 1700000000.25)), hashNumber(1));
    EXPECT_FALSE(cache.lookup(identity(2, 10, 100, 1700000000.25))) << "another device";
    EXPECT_FALSE(cache.lookup(identity(1, 11, 100, 1700000000.25))) << "another inode";
    EXPECT_FALSE(cache.lookup(identity(1, 10, 101, 1700000000.25))) << "resized";
    // Doubles near 1.7 billion lie 2^-22 apart, about 0.00000024, so this literal rounds to the
    // very next double after 1700000000.25. The smallest change the time can hold is thus enough
    // to miss.
    EXPECT_FALSE(cache.lookup(identity(1, 10, 100, 1700000000.2500002))) << "touched";
    // The same key again replaces the hash in its row, so the count below stays at 1.
    cache.store(hashNumber(2), identity(1, 10, 100, 1700000000.25));
    EXPECT_EQ(cache.lookup(identity(1, 10, 100, 1700000000.25)), hashNumber(2));
    EXPECT_EQ(cache.count(), 1u);
}

TEST(HashCache, SavesAndLoadsTheTableInTheFileFormat) {
    testing::FixtureTree tree;
    const auto file = tree.path("Library/Application Support/Quillmoor/duplicate-hashes.json");
    {
        HashCache cache(file.string());
        EXPECT_EQ(cache.count(), 0u);
        // A negative device and the largest 64-bit inode, 2^64 - 1, must come through as exact
        // integers. Read by way of a double, the inode would turn into 2^64 and the lookup at the
        // end would miss.
        cache.store(hashNumber(1), identity(-3, 18446744073709551615ULL, 7, 1700000000.5));
        cache.save();
    }
    // The comparison is byte for byte: no spaces, no final line break, and the members in
    // alphabetical order, with "modified" before "size".
    EXPECT_EQ(contentsOf(file),
              R"([{"key":{"device":-3,"inode":18446744073709551615,"modified":4744917124795858944,"size":7},)"
              R"("sha256":"0000000000000000000000000000000000000000000000000000000000000001"}])");

    const HashCache loaded(file.string());
    EXPECT_EQ(loaded.count(), 1u);
    EXPECT_EQ(loaded.lookup(identity(-3, 18446744073709551615ULL, 7, 1700000000.5)), hashNumber(1));
}

TEST(HashCache, AcceptsKeysInAnyOrderAndLetsTheLaterOfTwoEqualKeysWin) {
    testing::FixtureTree tree;
    const auto file = tree.path("cache.json");
    // Both elements have the key of identityNumber(1), the second with its members in reverse
    // order. A count of 1 with the second hash shows that the order of members is ignored and that
    // the later element replaces the earlier.
    tree.file("cache.json", "[" + entryJSON(1, hashNumber(1)) + "," + R"({"sha256":")" + hashNumber(2) +
                                R"(","key":{"modified":4744917124795858944,"size":100,"inode":1,"device":1}}])");
    const HashCache cache(file.string());
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.lookup(identityNumber(1)), hashNumber(2));
}

// A key that cannot be decoded costs the whole file, not just its element: the third case starts
// with a good entry and still loads 0. A malformed hash is treated more mildly, as the next test
// shows.
TEST(HashCache, UnusableFilesGiveAnEmptyCache) {
    const std::vector<std::pair<const char*, std::string>> contents{
        {"not JSON", "hello"},
        {"not an array", "{" + std::string(R"("key":1)") + "}"},
        {"an element without modified", "[" + entryJSON(1, hashNumber(1)) +
                                            R"(,{"key":{"device":1,"inode":2,"size":3},"sha256":")" + hashNumber(2) +
                                            "\"}]"},
        {"a modification time that is not an integer",
         R"([{"key":{"device":1,"inode":2,"size":3,"modified":1.5},"sha256":")" + hashNumber(2) + "\"}]"},
        {"a negative inode",
         R"([{"key":{"device":1,"inode":-2,"size":3,"modified":1},"sha256":")" + hashNumber(2) + "\"}]"},
    };
    for (const auto& [name, text] : contents) {
        testing::FixtureTree tree;
        const auto file = tree.path("cache.json");
        tree.file("cache.json", text);
        EXPECT_EQ(HashCache(file.string()).count(), 0u) << name;
        EXPECT_EQ(contentsOf(file), text) << name << ": the file stays until the next save";
    }
}

TEST(HashCache, SkipsEntriesWithMalformedHashesAndKeepsTheirNeighbours) {
    testing::FixtureTree tree;
    const auto file = tree.path("cache.json");
    // Three ways to be malformed: an upper-case digit, 63 characters instead of 64, and a letter
    // beyond f. Entries 2 to 4 drop out while 1 and 5 on either side stay, which gives the count
    // of 2.
    std::string upper = hashNumber(0xab);
    upper[63] = 'B';
    const std::string shorter = hashNumber(3).substr(1);
    std::string nonHex = hashNumber(4);
    nonHex[0] = 'g';
    tree.file("cache.json", "[" + entryJSON(1, hashNumber(1)) + "," + entryJSON(2, upper) + "," +
                                entryJSON(3, shorter) + "," + entryJSON(4, nonHex) + "," + entryJSON(5, hashNumber(5)) +
                                "]");
    const HashCache cache(file.string());
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.lookup(identityNumber(1)), hashNumber(1));
    EXPECT_EQ(cache.lookup(identityNumber(5)), hashNumber(5));
}

TEST(HashCache, RefusesFilesThatAreNotRegularOrAreLinks) {
    testing::FixtureTree tree;
    const auto real = tree.file("real.json", "[" + entryJSON(1, hashNumber(1)) + "]");
    EXPECT_EQ(HashCache(real.string()).count(), 1u);
    // The link's target has just loaded one entry by itself, so the 0 here comes from refusing the
    // link and not from the contents.
    EXPECT_EQ(HashCache(tree.symlink("link.json", "real.json").string()).count(), 0u);
    EXPECT_EQ(HashCache(tree.folder("folder.json").string()).count(), 0u);
    EXPECT_EQ(HashCache(tree.path("missing.json").string()).count(), 0u);

    const auto pipe = tree.fifo("pipe.json");
    // Opening a pipe for reading normally waits until someone opens it for writing. The helper
    // gives no value if the load gets stuck, so the test fails instead of hanging.
    const auto loaded =
        testing::resultUnlessBlockedOn<std::size_t>(pipe, [&] { return HashCache(pipe.string()).count(); });
    ASSERT_TRUE(loaded) << "a named pipe must not block";
    EXPECT_EQ(*loaded, 0u);
}

TEST(HashCache, FileSizeLimitIsInclusive) {
    testing::FixtureTree tree;
    constexpr std::uint64_t limit = 4096;
    const std::string json = "[" + entryJSON(1, hashNumber(1)) + "]";
    for (const auto& [size, loaded] : {std::pair{limit, 1u}, std::pair{limit + 1, 0u}}) {
        const auto file = tree.path("cache.json");
        // Spaces after the array are valid JSON, so the padding changes the size and nothing else:
        // 4096 bytes load the entry, 4097 load none.
        tree.file("cache.json", json + std::string(size - json.size(), ' '));
        ASSERT_EQ(std::filesystem::file_size(file), size);
        EXPECT_EQ(HashCache(file.string(), {.maxFileBytes = limit}).count(), loaded) << size;
    }
}

TEST(HashCache, TheLimitsAreThoseOfTheAppUnlessGiven) {
    const HashCache::Limits limits;
    EXPECT_EQ(limits.maxEntries, 200000u);
    // 50331648 is 48 × 1024 × 1024, or 48 MiB.
    EXPECT_EQ(limits.maxFileBytes, 50331648u);
}

TEST(HashCache, LoadsAtMostTheTableLimitOfValidEntries) {
    testing::FixtureTree tree;
    const auto file = tree.path("cache.json");
    constexpr std::uint64_t limit = 30;
    std::string json = "[";
    for (std::uint64_t number = 0; number < limit; ++number) {
        json += entryJSON(number, hashNumber(number)) + ",";
        if (number % 10 == 0) json += entryJSON(number, "bad") + ",";  // skipped, not counted
    }
    // The file holds 31 valid entries, and malformed ones after numbers 0, 10 and 20. If those
    // three used up places, loading would stop after number 26 and the lookup of number 29 would
    // fail.
    tree.file("cache.json", json + entryJSON(limit, hashNumber(1)) + "]");
    const HashCache cache(file.string(), {.maxEntries = limit});
    EXPECT_EQ(cache.count(), limit);
    EXPECT_EQ(cache.lookup(identityNumber(limit - 1)), hashNumber(limit - 1));
    EXPECT_FALSE(cache.lookup(identityNumber(limit))) << "the valid entry beyond the limit";
}

TEST(HashCache, StoringIntoAFullTableEmptiesItFirst) {
    constexpr std::uint64_t limit = 30;
    HashCache cache(std::nullopt, {.maxEntries = limit});
    for (std::uint64_t number = 0; number < limit; ++number) cache.store(hashNumber(number), identityNumber(number));
    EXPECT_EQ(cache.count(), limit);
    // The 31st key finds all 30 places taken, so the table is emptied and then takes this one row:
    // the count falls from 30 to 1 rather than staying at 30.
    cache.store(hashNumber(7), identityNumber(limit));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_FALSE(cache.lookup(identityNumber(0)));
    EXPECT_EQ(cache.lookup(identityNumber(limit)), hashNumber(7));
}

TEST(HashCache, KeepsOnlyHashesOfTheFileForm) {
    HashCache cache(std::nullopt);
    // Too short and in upper case. The store is dropped without an exception, and the valid one
    // after it still counts.
    cache.store("ABC", identityNumber(1));
    cache.store(hashNumber(2), identityNumber(2));
    EXPECT_FALSE(cache.lookup(identityNumber(1)));
    EXPECT_EQ(cache.count(), 1u);
}

TEST(HashCache, SavesOnEveryFiftiethStoreAndOnlyWhenSomethingChanged) {
    testing::FixtureTree tree;
    const auto file = tree.path("data/cache.json");
    HashCache cache(file.string());
    for (std::uint64_t number = 0; number < 49; ++number) cache.store(hashNumber(number), identityNumber(number));
    // Waiting comes first because a save asked for too early might still be under way, and the
    // check for a missing file would pass by luck.
    cache.waitForWriter();
    EXPECT_FALSE(std::filesystem::exists(file));
    cache.store(hashNumber(49), identityNumber(49));
    cache.waitForWriter();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(HashCache(file.string()).count(), 50u);

    // With the file gone, only a fresh write could bring it back, so its absence after save()
    // shows that nothing was written.
    std::filesystem::remove(file);
    cache.save();
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing was stored since the last save";

    // One new store makes save() write again, and it writes the whole table of 51, not just the
    // new row.
    cache.store(hashNumber(50), identityNumber(50));
    cache.save();
    EXPECT_EQ(HashCache(file.string()).count(), 51u);
}

TEST(HashCache, AFailedSaveKeepsTheTableAndIsTriedAgainAtEveryStore) {
    testing::FixtureTree tree;
    // A regular file where a parent folder is needed makes saving fail until it is removed.
    tree.file("blocker", "a file where the folder should be");
    const auto file = tree.path("blocker/sub/cache.json");
    HashCache cache(file.string());
    // The saves asked for from the 50th store on fail, yet no store throws and no row is lost. The
    // error reaches the caller through an explicit save() alone.
    for (std::uint64_t number = 0; number < 60; ++number) cache.store(hashNumber(number), identityNumber(number));
    EXPECT_EQ(cache.count(), 60u);
    EXPECT_EQ(cache.lookup(identityNumber(59)), hashNumber(59));
    EXPECT_THROW(cache.save(), FileSystemError);

    cache.waitForWriter();  // no failing save is left in flight
    std::filesystem::remove(tree.path("blocker"));
    // This is the 61st store, far from a multiple of 50, so a file with 61 entries can only come
    // from a failed save that is still owed.
    cache.store(hashNumber(60), identityNumber(60));
    cache.waitForWriter();
    EXPECT_EQ(HashCache(file.string()).count(), 61u) << "the next store saved, long after the 50th";
}

TEST(HashCache, ASaveAskedForWhenTheCacheGoesIsStillMade) {
    testing::FixtureTree tree;
    const auto file = tree.path("cache.json");
    {
        HashCache cache(file.string());
        // The 50th store asks for a save and the scope ends at once, without waitForWriter(). The
        // cache's destructor therefore has to see the save through.
        for (std::uint64_t number = 0; number < 50; ++number) cache.store(hashNumber(number), identityNumber(number));
    }
    EXPECT_EQ(HashCache(file.string()).count(), 50u);
}

TEST(HashCache, LookupsAndStoresGoOnWhileTheWriterSaves) {
    testing::FixtureTree tree;
    const auto file = tree.path("cache.json");
    HashCache cache(file.string());
    // Saves fall due again and again during this loop, so the writer may be busy while rows are
    // added. Each row must be found straight after its store, whether or not a save is running.
    for (std::uint64_t number = 0; number < 1000; ++number) {
        cache.store(hashNumber(number), identityNumber(number));
        ASSERT_EQ(cache.lookup(identityNumber(number)), hashNumber(number));
    }
    cache.waitForWriter();
    // The writer's last save may have been made before the last rows came in. This call puts
    // whatever is still unsaved into the file before it is read back.
    cache.save();
    const HashCache loaded(file.string());
    EXPECT_EQ(loaded.count(), 1000u);
    EXPECT_EQ(loaded.lookup(identityNumber(999)), hashNumber(999));
}

}  // namespace
}  // namespace qm
