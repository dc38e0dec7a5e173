/*
 * Checks two ways of listing a folder on real fixture trees: listDirectory, which takes an
 * absolute path and examines the entries, and listFolderTypes, which opens a name below a folder
 * descriptor and examines only the folders it finds. Both must give the same paths in the same
 * canonical order and refuse links and non-folders with an error that names the path. Tests that
 * depend on permissions or failing reads do the listing inside UnprivilegedChild and bring the
 * outcome back as text, which the test then compares.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/base/CanonicalOrder.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/measure/DirectoryMeasurer.h"
#include "support/FailingDirectoryReads.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::failDirectoryReads;
using testing::FixtureTree;
using testing::thrown;
using testing::UnprivilegedChild;

// Keeps the order of the entries, so comparing the result checks sorting as well as content.
std::vector<std::string> pathsOf(const std::vector<MeasuredEntry>& entries) {
    std::vector<std::string> paths;
    for (const auto& entry : entries) paths.push_back(entry.path);
    return paths;
}

// Gives the error as a value, so a test can compare its case and path in one step.
FileSystemError listingError(const std::string& path) {
    return thrown<FileSystemError>([&] { listDirectory(path); });
}

TEST(ListDirectory, EmptyFolderGivesNothing) {
    FixtureTree tree;
    EXPECT_TRUE(listDirectory(tree.folder("empty")).empty());
}

TEST(ListDirectory, EntriesComeSortedWithTheirOwnIdentities) {
    FixtureTree tree;
    const std::string root = tree.path();
    tree.file("b.txt", 5);
    tree.file("B", 1);
    tree.folder("a");
    tree.symlink("link", "a");

    const auto entries = listDirectory(root);
    // The order is by character and not by creation or by letter: "B" (0x42) comes before "a"
    // (0x61), and "a" before "b.txt".
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{root + "/B", root + "/a", root + "/b.txt", root + "/link"}));
    EXPECT_EQ(entries[0].identity, lstatIdentity(root + "/B"));
    EXPECT_EQ(entries[1].identity.fileType, FileType::directory);
    EXPECT_EQ(entries[2].identity.size, 5u);
    // A link to a folder is listed as the link.
    EXPECT_EQ(entries[3].identity.fileType, FileType::symlink);
    EXPECT_EQ(DirectoryMeasurer().list(root), entries);
}

TEST(ListDirectory, CanonicallyEquivalentNamesSortTogether) {
    FixtureTree tree;
    const std::string root = tree.path();
    const std::string composed = "caf\xC3\xA9";      // é as one scalar
    const std::string decomposed = "cafe\xCC\x81z";  // e + combining acute, then z
    tree.file(composed, 1);
    tree.file(decomposed, 1);
    tree.file("cafez", 1);
    // By bytes "cafe\xCC..." sorts before "caf\xC3..."; in canonical form it is "caf\xC3\xA9z", after it.
    EXPECT_EQ(pathsOf(listDirectory(root)),
              (std::vector<std::string>{root + "/cafez", root + "/" + composed, root + "/" + decomposed}));
    // In canonical form the first name is a prefix of the second, "é" against "éz", so the shorter
    // one goes first.
    EXPECT_TRUE(canonicallyPrecedes(composed, decomposed));
    EXPECT_FALSE(canonicallyPrecedes(decomposed, composed));
    // Case is not folded: a capital B precedes a small a.
    EXPECT_TRUE(canonicallyPrecedes("B", "a"));
}

TEST(ListDirectory, RootEntriesHaveASingleSlash) {
    for (const auto& entry : listDirectory("/")) {
        // Joining "/" and a name with another slash would give "//usr" instead of "/usr".
        EXPECT_FALSE(entry.path.starts_with("//")) << entry.path;
        // The search starts after the leading slash, so a hit would mean an entry deeper than the
        // root's own children.
        EXPECT_EQ(entry.path.find('/', 1), std::string::npos) << entry.path;
    }
}

TEST(ListDirectory, ATrailingSlashChangesNothing) {
    FixtureTree tree;
    tree.file("x", 1);
    // The slash given by the caller must not be doubled in the entry's path either.
    EXPECT_EQ(pathsOf(listDirectory(tree.path().string() + "/")), std::vector<std::string>{tree.path("x").string()});
}

TEST(ListDirectory, RefusesWhatIsNoFolder) {
    FixtureTree tree;
    tree.file("file", 1);
    tree.folder("real");
    tree.symlink("link", "real");
    EXPECT_EQ(listingError(tree.path("file")), FileSystemError::notADirectory(tree.path("file")));
    EXPECT_EQ(listingError(tree.path("missing")), FileSystemError::notFound(tree.path("missing")));
    // A relative path is refused for its form, as invalid and not as missing.
    EXPECT_EQ(listingError("relative/path"), FileSystemError::invalidPath("relative/path"));
}

TEST(ListDirectory, NeverFollowsALinkAtTheListedFolder) {
    FixtureTree tree;
    tree.file("real/inside", 1);
    tree.symlink("link", "real");
    // The form with a slash needs its own check, because path resolution follows a link when a
    // slash comes after it.
    for (const std::string& path : {tree.path("link").string(), tree.path("link").string() + "/"}) {
        SCOPED_TRACE(path);
        const FileSystemError error = listingError(path);
        // Systems differ in the errno for opening a link as a folder without following it, ELOOP
        // or ENOTDIR, so both answers pass. The error names the path as it was given, slash
        // included.
        EXPECT_TRUE(error == FileSystemError::isSymlink(path) || error == FileSystemError::notADirectory(path))
            << error.description();
    }
}

TEST(ListDirectory, DeniedFolderFailsWithAccessDenied) {
    FixtureTree tree;
    tree.file("closed/secret", 1);
    // Only the owner may enter, and root is not stopped by mode bits, so the listing has to run
    // without either's rights.
    tree.chmod("closed", 0700);
    const std::string closed = tree.path("closed");
    const auto outcome = UnprivilegedChild().run([&] {
        try {
            listDirectory(closed);
            // Reached only if nothing was thrown, so a listing that wrongly works shows up as a
            // different value.
            return std::string("listed");
        } catch (const FileSystemError& error) {
            return error == FileSystemError::accessDenied(closed) ? std::string("denied") : error.description();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "denied");
}

TEST(ListDirectory, EntriesThatCannotBeExaminedAreLeftOut) {
    FixtureTree tree;
    tree.file("open/visible", 1);
    tree.file("open/sub/x", 1);
    // Names can be read but not examined: read permission without search permission.
    tree.chmod("open", 0744);
    const std::string open = tree.path("open");
    // Both names, visible and sub, can be read, but examining either needs search permission on
    // the folder. The result is an empty list and no error.
    const auto outcome = UnprivilegedChild().run([&] { return std::to_string(listDirectory(open).size()); });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "0");
}

TEST(ListDirectory, ReadingCutShortFailsRatherThanListingTooLittle) {
    FixtureTree tree;
    tree.file("folder/kept", 1);
    const std::string folder = tree.path("folder");
    const auto outcome = UnprivilegedChild().run([&] {
        // Must come before the listings. Where reads cannot be made to fail, the marker returned
        // here turns into a skip below.
        if (!failDirectoryReads(EIO)) return std::string("no filter");
        std::string outcomes;
        // Each way of listing is wrapped to give just its count, so one loop can try both.
        for (const auto& list : {std::function([&] { return listDirectory(folder).size(); }), std::function([&] {
                                     // The path is absolute, so the descriptor argument plays no
                                     // part in opening it.
                                     return listFolderTypes(AT_FDCWD, folder, folder).entries.size();
                                 })}) {
            try {
                outcomes += "listed " + std::to_string(list()) + ";";
            } catch (const FileSystemError& error) {
                // Any other error is written out in full, so a mismatch shows what came instead.
                outcomes += error == FileSystemError::posix(folder, EIO) ? "failed;" : error.description();
            }
        }
        return outcomes;
    });
    // Checked before the skip, so that a child that broke down is reported as a failure.
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    if (outcome.value == "no filter") GTEST_SKIP() << "folder reads cannot be made to fail here";
    EXPECT_EQ(outcome.value, "failed;failed;");
}

// A folder is examined; any other entry comes with the type the listing gave and nothing more.
TEST(ListFolderTypes, ListsAsListDirectoryWithOnlyTheFoldersExamined) {
    // One entry of each kind: two files, a folder, a link and a pipe.
    FixtureTree tree;
    tree.file("top/sub/b.txt", 5);
    tree.file("top/sub/B", 1);
    tree.folder("top/sub/a");
    tree.symlink("top/sub/link", "a");
    tree.fifo("top/sub/pipe");
    const std::string sub = tree.path("top/sub");
    // The parent is opened here and "sub" is found relative to it; the full path passed along is
    // what the entries' paths are built on.
    const FileDescriptor top(::open(tree.path("top").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    const FolderListing listing = listFolderTypes(top.get(), "sub", sub);
    const auto examined = listDirectory(sub);
    // Stops the test on a difference, since the loop uses one index for both lists.
    ASSERT_EQ(pathsOf(listing.entries), pathsOf(examined));
    for (std::size_t index = 0; index < examined.size(); ++index) {
        const MeasuredEntry& entry = listing.entries[index];
        SCOPED_TRACE(entry.path);
        if (entry.identity.fileType == FileType::directory) {
            EXPECT_EQ(entry.identity, examined[index].identity);
        } else {
            EXPECT_EQ(entry.identity.fileType, examined[index].identity.fileType);
            // An inode of zero shows that only the type was filled in.
            EXPECT_EQ(entry.identity.inode, 0U);
        }
    }
    // The folder stays open, for going on below it without resolving its path again.
    EXPECT_EQ(listFolderTypes(listing.folder.get(), "a", sub + "/a").entries.size(), 0U);
}

TEST(ListFolderTypes, RefusesALinkAndWhatIsNoFolder) {
    FixtureTree tree;
    tree.file("file", 1);
    tree.folder("real");
    tree.symlink("link", "real");
    const std::string root = tree.path();
    const FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The name is opened below the descriptor, while the full path is there for the error to name.
    const auto error = [&](const std::string& name) {
        return thrown<FileSystemError>([&] { listFolderTypes(folder.get(), name, root + "/" + name); });
    };
    const FileSystemError link = error("link");
    // Either answer passes, as for listDirectory, so long as the link itself is named and not its
    // target.
    EXPECT_TRUE(link == FileSystemError::isSymlink(root + "/link") ||
                link == FileSystemError::notADirectory(root + "/link"))
        << link.description();
    EXPECT_EQ(error("file"), FileSystemError::notADirectory(root + "/file"));
    EXPECT_EQ(error("missing"), FileSystemError::notFound(root + "/missing"));
}

}  // namespace
}  // namespace qm
