/*
 * Checks the identity record that tells whether a file is still the one seen earlier. It covers
 * the way from struct stat or the disk into a FileIdentity, the questions asked of its flags and
 * link count, and the two comparisons: matches, and the stricter isUnchangedForRemoval. The last
 * tests send identities through JSON and back. Most comparison tests start from sampleIdentity and
 * change single fields, so a failure points at the field concerned.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/base/Hashing.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/model/Json.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

// A plain regular file with one link and no birth time. The time 86400.25 has an exact binary
// form, so it can be compared and printed without rounding.
FileIdentity sampleIdentity() {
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

TEST(FileIdentityFromStat, ConvertsEveryField) {
    struct stat status {};
    status.st_dev = 7;
    status.st_ino = 123456789012ULL;
    // st_mode mixes type and permissions. The type bits must go to fileType, while setuid, sticky
    // and 0640 stay in mode.
    status.st_mode = S_IFREG | S_ISUID | S_ISVTX | 0640;
    status.st_size = 1500;
    // st_blocks counts units of 512 bytes, so 8 blocks give the 4096 allocated bytes expected
    // below.
    status.st_blocks = 8;
    // Seconds and nanoseconds are joined into one number: 86400 + 0.25.
    status.st_mtim = {.tv_sec = 86400, .tv_nsec = 250'000'000};
    status.st_nlink = 3;
    status.st_uid = 501;
    status.st_gid = 20;

    const auto identity = identityFromStat(status);

    EXPECT_EQ(identity, (FileIdentity{.device = 7,
                                      .inode = 123456789012ULL,
                                      .size = 1500,
                                      .allocated = 4096,
                                      .modificationTime = 86400.25,
                                      .linkCount = 3,
                                      .flags = 0,
                                      .uid = 501,
                                      .gid = 20,
                                      .mode = 04000 | 01000 | 0640,
                                      .fileType = FileType::regular}));
}

TEST(FileIdentityFromStat, NegativeSizesBecomeZero) {
    struct stat status {};
    status.st_mode = S_IFREG;
    // The identity holds unsigned sizes. A plain conversion of -5 would give a huge number, so
    // negative values are cut to 0.
    status.st_size = -5;
    status.st_blocks = -1;
    const auto identity = identityFromStat(status);
    EXPECT_EQ(identity.size, 0u);
    EXPECT_EQ(identity.allocated, 0u);
}

TEST(FileIdentityFromStat, ClassifiesTheTypeBits) {
    const std::pair<mode_t, FileType> cases[] = {{S_IFREG, FileType::regular}, {S_IFDIR, FileType::directory},
                                                 {S_IFLNK, FileType::symlink}, {S_IFIFO, FileType::other},
                                                 {S_IFSOCK, FileType::other},  {S_IFCHR, FileType::other},
                                                 {S_IFBLK, FileType::other}};
    for (const auto& [bits, type] : cases) {
        struct stat status {};
        // The same permissions go with every type, so the check of mode below fails if a type bit
        // leaks into it.
        status.st_mode = bits | 0755;
        EXPECT_EQ(identityFromStat(status).fileType, type) << bits;
        EXPECT_EQ(identityFromStat(status).mode, 0755) << bits;
    }
}

TEST(FileIdentityOnDisk, SymbolicLinkIsDescribedAsItself) {
    testing::FixtureTree tree;
    const auto target = tree.file("target", 100);
    const auto link = tree.symlink("link", "target");

    const auto linkIdentity = lstatIdentity(link);
    const auto targetIdentity = lstatIdentity(target);

    EXPECT_EQ(linkIdentity.fileType, FileType::symlink);
    // Different inodes show that the link was read and not the file it points to.
    EXPECT_NE(linkIdentity.inode, targetIdentity.inode);
    EXPECT_EQ(targetIdentity.fileType, FileType::regular);
    EXPECT_EQ(targetIdentity.size, 100u);
    EXPECT_EQ(targetIdentity.linkCount, 1u);
    EXPECT_EQ(targetIdentity.flags, 0u);
}

TEST(FileIdentityOnDisk, TakesTheModificationTimeWithItsFraction) {
    testing::FixtureTree tree;
    const auto when = std::chrono::system_clock::time_point(std::chrono::nanoseconds(1'700'000'000'123'456'789LL));
    const auto path = tree.file("file", 1, when);
    // Near 1.7 billion seconds neighbouring doubles lie about 0.24 microseconds apart, so the last
    // nanosecond digits are lost. The check therefore allows for rounding but still fails if the
    // fraction is dropped.
    EXPECT_DOUBLE_EQ(lstatIdentity(path).modificationTime, 1'700'000'000.123456789);
}

TEST(FileIdentityOnDisk, AtDescriptorDoesNotFollowAndNamesTheFullPathOnFailure) {
    testing::FixtureTree tree;
    tree.folder("dir");
    // The link points to "/", so following it would give a directory instead of a symlink.
    tree.symlink("dir/link", "/");
    const FileDescriptor dir(::open(tree.path("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir.isOpen());

    // The entry is found through the descriptor and its name. The full path serves for the error
    // only, which is why it need not exist.
    EXPECT_EQ(fstatatIdentity(dir.get(), "link", "/full/dir/link").fileType, FileType::symlink);
    try {
        fstatatIdentity(dir.get(), "missing", "/full/dir/missing");
        FAIL() << "a missing entry must throw";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::notFound("/full/dir/missing"));
    }
}

TEST(FileIdentityOnDisk, MapsFailuresOfLstat) {
    testing::FixtureTree tree;
    const auto file = tree.file("file", 1);
    // The inner catch checks the exact error and throws it on, so that EXPECT_THROW also fails
    // when nothing was thrown at all.
    EXPECT_THROW(
        {
            try {
                lstatIdentity(tree.path("missing").string());
            } catch (const FileSystemError& error) {
                EXPECT_EQ(error, FileSystemError::notFound(tree.path("missing").string()));
                throw;
            }
        },
        FileSystemError);
    EXPECT_THROW(
        {
            try {
                // A path below a regular file fails with ENOTDIR, which must stay distinct from a
                // missing item.
                lstatIdentity(file.string() + "/below");
            } catch (const FileSystemError& error) {
                EXPECT_EQ(error, FileSystemError::notADirectory(file.string() + "/below"));
                throw;
            }
        },
        FileSystemError);
}

TEST(FileIdentityOnDisk, UnsearchableFolderGivesAccessDenied) {
    testing::FixtureTree tree;
    const auto file = tree.file("closed/file", 1);
    // With 0700 only the owner may search the folder, so lstat on the file in it is denied to
    // another user.
    tree.chmod("closed", 0700);
    // The result is returned as a string, with the kind of error and its path, so that it can be
    // checked out here after the child has ended.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            lstatIdentity(file);
            return std::string("no error");
        } catch (const FileSystemError& error) {
            return std::string(error.isAccessDenied() ? "accessDenied " : "other ") + error.path();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Where the child keeps the rights of this process, the folder may well be searchable, so the
    // answer says nothing and is not checked.
    if (testing::UnprivilegedChild::dropsPrivileges()) {
        EXPECT_EQ(outcome.value, "accessDenied " + file.string());
    }
}

TEST(FileIdentityOnDisk, HardLinkedFileIsReported) {
    testing::FixtureTree tree;
    tree.file("a", 10);
    tree.hardLink("b", "a");
    const auto identity = lstatIdentity(tree.path("a"));
    EXPECT_EQ(identity.linkCount, 2u);
    EXPECT_TRUE(identity.isHardLinked());
}

TEST(FileIdentityFlags, QueriesReadTheirBits) {
    auto identity = sampleIdentity();
    EXPECT_FALSE(identity.isDataless());
    EXPECT_FALSE(identity.isHiddenFlag());
    EXPECT_FALSE(identity.isImmutable());
    identity.flags = 0x40000000;
    EXPECT_TRUE(identity.isDataless());
    identity.flags = 0x8000;
    EXPECT_TRUE(identity.isHiddenFlag());
    identity.flags = 0x2;
    EXPECT_TRUE(identity.isImmutable());
    // Two separate bits count as immutable, and either one alone is enough.
    identity.flags = 0x20000;
    EXPECT_TRUE(identity.isImmutable());
}

TEST(FileIdentityFlags, OnlyRegularFilesWithSeveralLinksAreHardLinked) {
    auto identity = sampleIdentity();
    identity.linkCount = 2;
    EXPECT_TRUE(identity.isHardLinked());
    // Folders can have several links merely because they have subfolders, so the count says
    // nothing about hard links there.
    identity.fileType = FileType::directory;
    EXPECT_FALSE(identity.isHardLinked());
    identity = sampleIdentity();
    EXPECT_FALSE(identity.isHardLinked());
}

TEST(DatalessTestMarkTest, MarkedItemsReadAsDatalessWhileTheMarkLives) {
    testing::FixtureTree tree;
    const auto cloud = tree.file("cloud", 10);
    const auto local = tree.file("local", 10);
    {
        // The mark changes what the identity functions report for this one item while the object
        // lives. Its neighbour must stay unaffected, and both ways of reading, by path and by
        // descriptor, must see the mark.
        DatalessTestMark mark(cloud);
        EXPECT_TRUE(lstatIdentity(cloud).isDataless());
        EXPECT_EQ(lstatIdentity(cloud).flags, FileIdentity::datalessFlag);
        EXPECT_FALSE(lstatIdentity(local).isDataless());
        const FileDescriptor dir(::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_TRUE(fstatatIdentity(dir.get(), "cloud", cloud).isDataless());
    }
    EXPECT_FALSE(lstatIdentity(cloud).isDataless());
}

TEST(DatalessTestMarkTest, OverlappingMarksOfOneItemEndWithTheLastOne) {
    testing::FixtureTree tree;
    const auto cloud = tree.file("cloud", 10);
    // Held by pointer so that the test can end this mark at a chosen moment, after the inner one
    // is gone.
    auto outer = std::make_unique<DatalessTestMark>(cloud);
    { DatalessTestMark inner(cloud); }
    // The end of the inner mark must not clear the item while the outer one still lives.
    EXPECT_TRUE(lstatIdentity(cloud).isDataless());
    outer.reset();
    EXPECT_FALSE(lstatIdentity(cloud).isDataless());
}

TEST(FileIdentityComparison, SameItemAndUnchangedForRemoval) {
    // Each row changes a copy of the recorded identity and gives the answer of both comparisons. A
    // second hard link separates them: the item is the same, so it matches, but it no longer
    // counts as unchanged for removal. Owner, mode, allocation and flags affect neither.
    struct Case {
        const char* name;
        void (*change)(FileIdentity&);
        bool matches;
        bool unchanged;
    };
    const Case cases[] = {
        {"identical", [](FileIdentity&) {}, true, true},
        {"time moved 1 ms", [](FileIdentity& i) { i.modificationTime += 0.001; }, false, false},
        {"size changed", [](FileIdentity& i) { i.size += 1; }, false, false},
        {"second hard link", [](FileIdentity& i) { i.linkCount = 2; }, true, false},
        {"other volume", [](FileIdentity& i) { i.device = 2; }, false, false},
        {"other inode", [](FileIdentity& i) { i.inode += 1; }, false, false},
        {"now a folder", [](FileIdentity& i) { i.fileType = FileType::directory; }, false, false},
        {"born at another time", [](FileIdentity& i) { i.birthTime = 2.5; }, false, false},
        {"birth time not read", [](FileIdentity& i) { i.birthTime.reset(); }, true, true},
        {"allocation, owner and mode changed",
         [](FileIdentity& i) {
             i.allocated = 8192;
             i.uid = 0;
             i.gid = 0;
             i.mode = 0600;
             i.flags = 0x8000;
         },
         true, true},
    };
    for (const auto& c : cases) {
        auto recorded = sampleIdentity();
        // Both sides start with a birth time. The rows show that a different one, 2.5 against 1.5,
        // rules the item out, while one that is missing on one side is not held against it.
        recorded.birthTime = 1.5;
        auto current = recorded;
        c.change(current);
        EXPECT_EQ(current.matches(recorded), c.matches) << c.name;
        EXPECT_EQ(current.isUnchangedForRemoval(recorded), c.unchanged) << c.name;
    }
}

// A file recorded with three links: only a fall by exactly the links the caller unlinked itself
// leaves it unchanged.
TEST(FileIdentityComparison, ALinkCountIsUnchangedOnlyWhenItFellByTheCallersOwnUnlinks) {
    struct Case {
        const char* name;
        std::uint32_t linksNow;
        std::uint32_t removedSince;
        bool unchanged;
    };
    // The links now and those removed since must add up to the recorded 3, as in 1 + 2. The sum
    // must not be taken in 32 bits: 0xffffffff + 4 would wrap round to 3 and pass.
    const Case cases[] = {
        {"as recorded", 3, 0, true},
        {"one unlinked by the caller", 2, 1, true},
        {"two unlinked by the caller", 1, 2, true},
        {"one unlinked by someone else", 2, 0, false},
        {"one by the caller and one by someone else", 1, 1, false},
        {"one made after the caller unlinked one", 3, 1, false},
        {"one made", 4, 0, false},
        {"a count that would wrap round to the recorded one", 0xffffffffu, 4, false},
    };
    auto recorded = sampleIdentity();
    recorded.linkCount = 3;
    for (const auto& c : cases) {
        auto current = recorded;
        current.linkCount = c.linksNow;
        EXPECT_EQ(current.isUnchangedForRemoval(recorded, c.removedSince), c.unchanged) << c.name;
    }
}

TEST(FileIdentityComparison, FoldersAndLinksAreJudgedByDeviceInodeAndType) {
    auto folder = sampleIdentity();
    folder.fileType = FileType::directory;
    folder.birthTime = 86000.5;
    auto changedFolder = folder;
    // Adding or removing entries changes the size, time and link count of a folder, so these must
    // not make it a different one.
    changedFolder.size = 9999;
    changedFolder.modificationTime += 60;
    changedFolder.linkCount = 7;
    EXPECT_TRUE(changedFolder.matches(folder));
    EXPECT_TRUE(changedFolder.isUnchangedForRemoval(folder));
    // Made again under the same inode number: only the birth time tells.
    auto madeAgain = folder;
    madeAgain.birthTime = 90000.5;
    EXPECT_FALSE(madeAgain.matches(folder));
    EXPECT_FALSE(madeAgain.isUnchangedForRemoval(folder));

    auto link = sampleIdentity();
    link.fileType = FileType::symlink;
    auto changedLink = link;
    // A link with another size and time still matches by device, inode and type, but is not
    // unchanged for removal, unlike the folder above.
    changedLink.size = 3;
    changedLink.modificationTime += 1;
    EXPECT_TRUE(changedLink.matches(link));
    EXPECT_FALSE(changedLink.isUnchangedForRemoval(link));
}

TEST(FileIdentityJson, WritesElevenKeys) {
    // The exact text matters because a digest depends on every byte: keys are sorted, no spaces
    // are written, and an unset birth time leaves no key behind. Mode 0644 appears in decimal as
    // 420.
    EXPECT_EQ(json::Encoder::planDigest().text(sampleIdentity()),
              R"({"allocated":4096,"device":1,"fileType":"regular","flags":0,"gid":20,"inode":977,)"
              R"("linkCount":1,"mode":420,"modificationTime":86400.25,"size":500,"uid":501})");
}

// Every birth time, none, a negative one, -0 (its sign too) and the extremes among them, reads
// back as written.
TEST(FileIdentityJson, RoundTripKeepsTheTimeFraction) {
    for (const OptionalSeconds birthTime : {OptionalSeconds(), OptionalSeconds(1'600'000'000.5), OptionalSeconds(-1.5),
                                            OptionalSeconds(-0.0), OptionalSeconds(1e300), OptionalSeconds(5e-324)}) {
        auto identity = sampleIdentity();
        identity.birthTime = birthTime;
        identity.modificationTime = 1'700'000'000.123456789;
        // A negative device and the largest 64-bit inode show that the first is read as signed and
        // the second as unsigned. An inode passed through a double would lose digits above 2^53.
        identity.device = -3;
        identity.inode = 18446744073709551615ULL;
        identity.fileType = FileType::symlink;
        const auto text = json::Encoder::shared().text(identity);
        SCOPED_TRACE(text);
        const auto read = json::Decoder::iso8601().read<FileIdentity>(text);
        EXPECT_EQ(read, identity);
        // Equal identities must hash alike, also after a round trip.
        EXPECT_EQ(hashValue(read), hashValue(identity));
        if (birthTime) {
            // -0.0 equals 0.0, so the comparison above would not notice a lost sign.
            EXPECT_EQ(std::signbit(*read.birthTime), std::signbit(*birthTime));
        }
    }
}

TEST(FileIdentityJson, RefusesMissingKeysAndUnknownTypes) {
    // These are the required keys. birthTime is not among them, since an identity without one must
    // still be readable.
    const std::string keys[] = {"allocated", "device", "fileType",         "flags", "gid", "inode",
                                "linkCount", "mode",   "modificationTime", "size",  "uid"};
    const auto complete = json::encode(sampleIdentity(), json::Encoder::plain());
    for (const auto& key : keys) {
        // Each round removes one key from a fresh copy, so the error can come from that key alone.
        auto partial = complete;
        partial.erase(key);
        EXPECT_THROW(json::Decoder::iso8601().read<FileIdentity>(partial.dump()), json::DecodingError) << key;
    }
    auto wrongType = complete;
    // An unknown type name must be refused, not read as some default type.
    wrongType["fileType"] = "file";
    EXPECT_THROW(json::Decoder::iso8601().read<FileIdentity>(wrongType.dump()), json::DecodingError);
}

}  // namespace
}  // namespace qm
