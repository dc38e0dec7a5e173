/*
 * Checks the digest that sums up a set of file entries as four 64-bit words and a count. Entries
 * are added one at a time with their path and identity, and the text form is 64 hexadecimal
 * digits, a dash and the count. The result must not depend on the order of adding, must change
 * when an entry is repeated, and must match pinned values exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/ContentDigest.h"

namespace qm {
namespace {

// The fraction .25 has an exact binary form, so rounding cannot disturb the pinned digests.
// Changing a value here, apart from allocated and gid, invalidates them.
FileIdentity fileEntry() {
    return FileIdentity{.device = 1,
                        .inode = 977,
                        .size = 500,
                        .allocated = 4096,
                        .modificationTime = 86400.25,
                        .linkCount = 1,
                        .flags = 0,
                        .uid = 501,
                        .gid = 20,
                        .mode = 0644,
                        .fileType = FileType::regular};
}

// Differs from the file entry in more than its type: a negative device number, a high flag bit and
// zero owners exercise the encoding of unusual values.
FileIdentity folderEntry() {
    return FileIdentity{.device = -1,
                        .inode = 2,
                        .size = 64,
                        .allocated = 0,
                        .modificationTime = 1.5,
                        .linkCount = 3,
                        .flags = 0x40000000,
                        .uid = 0,
                        .gid = 0,
                        .mode = 0755,
                        .fileType = FileType::directory};
}

TEST(ContentDigestTest, NewDigestText) { EXPECT_EQ(ContentDigest{}.text(), std::string(64, '0') + "-0"); }

// Pinned values, computed independently: the helper and the app must agree on every byte.
TEST(ContentDigestTest, MatchesTheExchangedFormat) {
    ContentDigest digest;
    digest.add("a/b", fileEntry());
    EXPECT_EQ(digest.text(), "4e486feb4169dedec37325cd0ffaf873f524cfee2125c113a78ce8aeebc4f7b5-1");
    // An empty path is a valid entry. The second pinned text covers both entries together, hence
    // the count of 2.
    digest.add("", folderEntry());
    EXPECT_EQ(digest.text(), "d791daa98ca1494e48452142eddf412ff41ad6b8ded4800acdfcd8db8fb1b507-2");
}

// Adding the same entry twice must not cancel out, as it would if the words were combined by
// exclusive or. Sums give both properties: a + b equals b + a, while a + a differs from a for a
// nonzero word.
TEST(ContentDigestTest, OrderDoesNotMatterButRepetitionDoes) {
    ContentDigest forward;
    forward.add("a/b", fileEntry());
    forward.add("", folderEntry());
    ContentDigest backward;
    backward.add("", folderEntry());
    backward.add("a/b", fileEntry());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.text(), backward.text());

    ContentDigest once;
    once.add("a/b", fileEntry());
    ContentDigest twice = once;
    twice.add("a/b", fileEntry());
    EXPECT_NE(twice.text(), once.text());
    EXPECT_EQ(twice.count, 2);
}

TEST(ContentDigestTest, CoversEveryFieldButAllocatedAndGroup) {
    const auto digestOf = [](const std::string& path, const FileIdentity& identity) {
        ContentDigest digest;
        digest.add(path, identity);
        return digest.text();
    };
    const auto original = digestOf("a/b", fileEntry());

    auto unchanged = fileEntry();
    // Space on disk and group are left out of the digest, so a change in them does not count as a
    // change of content.
    unchanged.allocated = 1;
    unchanged.gid = 99;
    EXPECT_EQ(digestOf("a/b", unchanged), original);

    struct Change {
        const char* field;
        void (*apply)(FileIdentity&);
    };
    // One change for each covered field. The time step of one microsecond is far above the
    // precision of a double near 86400, so the stored value really does change.
    const Change changes[] = {
        {"size", [](FileIdentity& i) { i.size += 1; }},
        {"modificationTime", [](FileIdentity& i) { i.modificationTime += 1e-6; }},
        {"mode", [](FileIdentity& i) { i.mode = 0600; }},
        {"uid", [](FileIdentity& i) { i.uid = 0; }},
        {"flags", [](FileIdentity& i) { i.flags = 0x8000; }},
        {"linkCount", [](FileIdentity& i) { i.linkCount = 2; }},
        {"fileType", [](FileIdentity& i) { i.fileType = FileType::other; }},
        {"device", [](FileIdentity& i) { i.device = 2; }},
        {"inode", [](FileIdentity& i) { i.inode = 978; }},
    };
    for (const auto& change : changes) {
        // Starts from the unchanged entry, so a difference can come from one field alone.
        auto changed = fileEntry();
        change.apply(changed);
        EXPECT_NE(digestOf("a/b", changed), original) << change.field;
    }
    EXPECT_NE(digestOf("a/c", fileEntry()), original);
}

TEST(ContentDigestTest, WordsWrapModulo64Bits) {
    // All bits set equals -1 modulo 2^64. Adding a word x therefore wraps to x - 1, compared with
    // x in a digest that starts from zero. Saturating or carrying into the neighbouring word would
    // give something else.
    ContentDigest digest{.a = ~0ULL, .b = ~0ULL, .c = ~0ULL, .d = ~0ULL, .count = 0};
    digest.add("a/b", fileEntry());
    ContentDigest fresh;
    fresh.add("a/b", fileEntry());
    EXPECT_EQ(digest.a, fresh.a - 1);
    EXPECT_EQ(digest.d, fresh.d - 1);
}

}  // namespace
}  // namespace qm
