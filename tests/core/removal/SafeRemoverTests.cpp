#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/removal/SafeRemover.h"
#include "support/FailingDirectoryReads.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/removal/ManifestRecorder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::recordManifest;
using testing::present;
using testing::thrown;

// A reviewed item "item" inside the fixture: folders a/ and a/sub/ with three files.
class SafeRemoval : public ::testing::Test {
protected:
    void SetUp() override {
        tree.file("item/a/one", 1000);
        tree.file("item/a/sub/two", 5000);
        tree.file("item/three", 10);
        item = tree.path("item");
        identity = lstatIdentity(item);
        manifest = recordManifest(item);
    }

    RemovalStats remove() { return SafeRemover::removePermanently(item, identity, manifest, tree.path()); }

    std::uint64_t allocated(const char* rel) const { return manifest.at(rel).allocated; }

    testing::FixtureTree tree;
    fs::path item;
    FileIdentity identity;
    SafeRemover::Manifest manifest;
};

TEST_F(SafeRemoval, RemovesAnUnchangedTreeCompletely) {
    const auto stats = remove();
    EXPECT_FALSE(present(item));
    EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 3,
                                   .directoriesRemoved = 3,
                                   .bytesRemoved = allocated("a/one") + allocated("a/sub/two") + allocated("three")}));
    EXPECT_EQ(stats.entriesRemoved(), 6);
}

TEST_F(SafeRemoval, AChangedTopItemIsNotTouched) {
    tree.file("file", 10);
    const auto file = tree.path("file");
    const auto reviewed = lstatIdentity(file);
    tree.file("file", 11);
    EXPECT_EQ(
        thrown<FileSystemError>([&] { SafeRemover::removePermanently(file, reviewed, std::nullopt, tree.path()); }),
        FileSystemError::identityMismatch(file));
    EXPECT_TRUE(present(file));
}

TEST_F(SafeRemoval, AChangedFileInsideStaysWithItsFolders) {
    tree.file("item/a/sub/two", 5001);
    const auto stats = remove();
    EXPECT_EQ(stats.keptUnreviewed, 1);
    EXPECT_EQ(stats.keptNew, 0);
    EXPECT_TRUE(present(tree.path("item/a/sub/two")));
    EXPECT_FALSE(present(tree.path("item/a/one")));
    EXPECT_FALSE(present(tree.path("item/three")));
    EXPECT_EQ(stats.filesRemoved, 2);
    EXPECT_EQ(stats.directoriesRemoved, 0);
}

TEST_F(SafeRemoval, ANewFileStaysWithItsFoldersAndEverythingElseGoes) {
    tree.file("item/a/sub/new", 3);
    const auto stats = remove();
    EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 3,
                                   .directoriesRemoved = 0,
                                   .bytesRemoved = allocated("a/one") + allocated("a/sub/two") + allocated("three"),
                                   .keptUnreviewed = 1,
                                   .keptNew = 1}));
    EXPECT_TRUE(present(tree.path("item/a/sub/new")));
    EXPECT_FALSE(present(tree.path("item/a/sub/two")));
}

TEST_F(SafeRemoval, FilesMadeInAFolderAfterItWasListedAreCountedAsKept) {
    // Made once the folder was emptied, just before it goes: each new file stays with it.
    const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
        if (step != RemovalStepTestHook::Step::moveIn || relativePath != "a/sub") return;
        for (const char* name : {"late1", "late2", "late3"}) tree.file(std::string("item/a/sub/") + name, 1);
    });
    const auto stats = remove();
    EXPECT_EQ(stats.keptUnreviewed, 4);  // the folder, not empty when its turn came, and the three new files
    EXPECT_EQ(stats.keptNew, 3);
    EXPECT_TRUE(present(tree.path("item/a/sub/late3")));
    EXPECT_FALSE(present(tree.path("item/a/sub/two")));
}

TEST(SafeRemovalCount, FilesMadeInAFolderThatStaysAnywayAreCountedAsKept) {
    // "keep" stays for its changed file; files made in it after it was listed are never met by
    // the removal, but they are left, and counted.
    testing::FixtureTree tree;
    tree.file("item/keep/changed", 10);
    tree.file("item/keep/reviewed", 10);
    const fs::path item = tree.path("item");
    const auto manifest = recordManifest(item);
    tree.file("item/keep/changed", 11);
    const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
        if (step != RemovalStepTestHook::Step::moveIn || relativePath != "keep/reviewed") return;
        for (const char* name : {"late1", "late2"}) tree.file(std::string("item/keep/") + name, 1);
    });
    const auto stats = SafeRemover::removePermanently(item, lstatIdentity(item), manifest, tree.path());
    EXPECT_EQ(stats.keptUnreviewed, 3);  // the changed file and the two new ones
    EXPECT_FALSE(present(tree.path("item/keep/reviewed")));
}

TEST_F(SafeRemoval, AFolderNeedsAManifestAndAnEmptyOneKeepsEverything) {
    EXPECT_EQ(
        thrown<FileSystemError>([&] { SafeRemover::removePermanently(item, identity, std::nullopt, tree.path()); }),
        FileSystemError::identityMismatch(item));
    const auto stats = SafeRemover::removePermanently(item, identity, SafeRemover::Manifest{}, tree.path());
    EXPECT_EQ(stats, (RemovalStats{.keptUnreviewed = 2, .keptNew = 2}));
    EXPECT_TRUE(present(tree.path("item/a/sub/two")));
}

TEST_F(SafeRemoval, AReviewedFolderSwappedForALinkStaysAndItsTargetIsNeverEntered) {
    tree.file("outside/two", 5000);
    fs::rename(tree.path("item/a/sub"), tree.path("moved-sub"));
    tree.symlink("item/a/sub", "../../outside");
    const auto stats = remove();
    EXPECT_EQ(stats.keptUnreviewed, 1);
    EXPECT_TRUE(present(tree.path("outside/two")));
    EXPECT_TRUE(fs::is_symlink(tree.path("item/a/sub")));
}

// A file linked twice inside the item, as esbuild's installer links its binary into bin/ and
// pnpm links every file of a project: removing the first link lowers the second's count, which
// is this removal's own doing. A link removed or made by anyone else since the review is a change.
TEST_F(SafeRemoval, AFileLinkedTwiceInsideGoesWholeUnlessItsLinksChangedFromOutside) {
    struct Case {
        const char* name;
        bool linkedOutside;                         // a third link beside the item, as reviewed
        std::function<void(const fs::path&)> then;  // after the review, given the fixture's root
        bool removed;
    };
    const Case cases[] = {
        {"both links inside", false, [](const fs::path&) {}, true},
        {"a third link outside", true, [](const fs::path&) {}, true},
        {"the outside link unlinked after the review", true, [](const fs::path& root) { fs::remove(root / "outside"); },
         false},
        {"a link made outside after the review", false,
         [](const fs::path& root) { fs::create_hard_link(root / "esbuild/lib/esbuild", root / "outside"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FixtureTree links;
        links.file("esbuild/lib/esbuild", 9000);
        links.hardLink("esbuild/bin/esbuild", "esbuild/lib/esbuild");
        if (c.linkedOutside) links.hardLink("outside", "esbuild/lib/esbuild");
        const auto folder = links.path("esbuild");
        const auto reviewed = recordManifest(folder);
        c.then(links.path());
        RemovedLinks unlinked;
        const auto stats =
            SafeRemover::removePermanently(folder, lstatIdentity(folder), reviewed, links.path(), &unlinked);
        const auto file = reviewed.at("lib/esbuild");
        if (c.removed) {
            // The last link's data is freed only when no link is left outside.
            const std::uint64_t freed = c.linkedOutside ? 0 : file.allocated;
            EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 2, .directoriesRemoved = 3, .bytesRemoved = freed}));
            EXPECT_FALSE(present(folder));
            EXPECT_EQ(unlinked.of(file), c.linkedOutside ? 2u : 1u);
        } else {
            EXPECT_EQ(stats, (RemovalStats{.keptUnreviewed = 2}));
            EXPECT_TRUE(present(folder / "lib/esbuild"));
            EXPECT_TRUE(present(folder / "bin/esbuild"));
            EXPECT_TRUE(unlinked.empty());
        }
    }
}

TEST_F(SafeRemoval, AVanishedFolderCountsItselfAndItsListedDescendants) {
    fs::remove_all(tree.path("item/a"));
    tree.file("item/a.txt", 1);  // sorts between "a" and "a/one" in the manifest
    manifest.emplace("a.txt", lstatIdentity(tree.path("item/a.txt")));
    fs::remove(tree.path("item/a.txt"));
    const auto stats = remove();
    EXPECT_EQ(stats,
              (RemovalStats{
                  .filesRemoved = 1, .directoriesRemoved = 1, .bytesRemoved = allocated("three"), .alreadyGone = 5}));
    EXPECT_FALSE(present(item));
}

// The folder lists as many names as were reviewed in it, one of them new: the reviewed one it no
// longer lists is still counted as gone.
TEST_F(SafeRemoval, AFileRenamedInsideCountsAsGoneAndItsNewNameAsKept) {
    fs::rename(tree.path("item/a/sub/two"), tree.path("item/a/sub/renamed"));
    const auto stats = remove();
    EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 2,
                                   .bytesRemoved = allocated("a/one") + allocated("three"),
                                   .keptUnreviewed = 1,
                                   .keptNew = 1,
                                   .alreadyGone = 1}));
    EXPECT_TRUE(present(tree.path("item/a/sub/renamed")));
}

TEST_F(SafeRemoval, AnItemThatVanishedBeforeRemovalIsNotFound) {
    fs::remove_all(item);
    EXPECT_EQ(thrown<FileSystemError>([&] { remove(); }), FileSystemError::notFound(item));
}

TEST_F(SafeRemoval, ATopLinkIsRemovedAsALink) {
    tree.file("target", 5);
    const auto link = tree.symlink("link", "target");
    const auto stats = SafeRemover::removePermanently(link, lstatIdentity(link), std::nullopt, tree.path());
    EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 1}));
    EXPECT_FALSE(present(link));
    EXPECT_TRUE(present(tree.path("target")));
}

TEST_F(SafeRemoval, ALinkInTheParentChainIsRefusedAndNamed) {
    tree.symlink("via", "item");
    const auto throughLink = tree.path("via/a/one");
    const auto reviewed = lstatIdentity(tree.path("item/a/one"));
    EXPECT_EQ(thrown<FileSystemError>(
                  [&] { SafeRemover::removePermanently(throughLink, reviewed, std::nullopt, tree.path()); }),
              FileSystemError::isSymlink(tree.path("via")));
    EXPECT_TRUE(present(tree.path("item/a/one")));
    // Above the trusted root, links are the caller's own business.
    EXPECT_NO_THROW(SafeRemover::removePermanently(throughLink, reviewed, std::nullopt, tree.path("via")));
    EXPECT_FALSE(present(tree.path("item/a/one")));
}

TEST_F(SafeRemoval, RefusesPathsThatNameNoItem) {
    for (const std::string path : {"/", "relative/path", "/a/../b", ""}) {
        EXPECT_EQ(thrown<FileSystemError>([&] { SafeRemover::removePermanently(path, identity, manifest, "/"); }),
                  FileSystemError::invalidPath(path))
            << path;
    }
}

TEST_F(SafeRemoval, AMountedVolumeInsideStaysAndIsNeverEntered) {
    const auto volume = testing::PrivateMount::smallVolume(tree.folder("item/a/mounted"));
    if (!volume.mounted()) GTEST_SKIP() << "cannot mount a file system here";
    tree.file("item/a/mounted/inner", 3);
    // Reviewed after mounting, so the mount's own root is in the manifest as it is now.
    manifest = recordManifest(item);
    const auto stats = remove();
    EXPECT_TRUE(present(tree.path("item/a/mounted/inner")));
    EXPECT_EQ(stats.keptUnreviewed, 1);
}

// The item itself is a folder bound from elsewhere: what it shows lies outside the item.
TEST_F(SafeRemoval, AnItemThatIsAMountRootIsRefusedUntouched) {
    tree.file("elsewhere/precious", 100);
    const auto bound = testing::PrivateMount::binding(tree.path("elsewhere"), tree.folder("bound"));
    if (!bound.mounted()) GTEST_SKIP() << "cannot bind a folder here";
    const auto path = tree.path("bound");
    EXPECT_EQ(thrown<FileSystemError>([&] {
                  SafeRemover::removePermanently(path, lstatIdentity(path), recordManifest(path), tree.path());
              }),
              FileSystemError::crossDevice(path));
    EXPECT_TRUE(present(tree.path("elsewhere/precious")));
}

// A folder removed and made again under its old inode number (ext4 hands a freed one out again
// at once) has the reviewed device, inode and type; only its birth time tells it apart.
TEST_F(SafeRemoval, AFolderBornAfterTheReviewStaysUnderItsOldInodeNumber) {
    auto& reviewed = manifest.at("a/sub");
    if (!reviewed.birthTime) GTEST_SKIP() << "this file system reports no birth times";
    *reviewed.birthTime -= 1;
    const auto stats = remove();
    EXPECT_TRUE(present(tree.path("item/a/sub/two")));
    EXPECT_EQ(stats,
              (RemovalStats{
                  .filesRemoved = 2, .bytesRemoved = allocated("a/one") + allocated("three"), .keptUnreviewed = 1}));
}

// A folder bound inside the item from elsewhere on the same volume has the item's device, so only
// its being the root of a mount tells it apart: it stays, and what it shows is never removed.
TEST_F(SafeRemoval, AFolderBoundInsideStaysAndItsSourceIsNeverEntered) {
    tree.file("elsewhere/precious", 100);
    const auto mountPoint = tree.folder("item/a/bound");
    const auto bound = testing::PrivateMount::binding(tree.path("elsewhere"), mountPoint);
    if (!bound.mounted()) GTEST_SKIP() << "cannot bind a folder here";
    manifest = recordManifest(item);
    RemovalStats stats;
    try {
        stats = remove();
    } catch (const PartialRemovalError& error) {
        ADD_FAILURE() << error.description();
    }
    EXPECT_TRUE(present(tree.path("elsewhere/precious")));
    EXPECT_TRUE(present(mountPoint));
    EXPECT_EQ(stats, (RemovalStats{.filesRemoved = 3,
                                   .directoriesRemoved = 1,
                                   .bytesRemoved = allocated("a/one") + allocated("a/sub/two") + allocated("three"),
                                   .keptUnreviewed = 1}));
}

// Hands `rel` to the unprivileged user of the tests.
bool giveAway(const testing::FixtureTree& tree, const std::string& rel) {
    return ::chown(tree.path(rel).c_str(), testing::UnprivilegedChild::kNobody, testing::UnprivilegedChild::kNobody) ==
           0;
}

// Runs the removal as an unprivileged user who may empty "sub" but not remove it from "top"
// (the user's own "parent" holds the removal's staging folder).
std::string removalStoppedInside(testing::FixtureTree& tree, int files) {
    for (int i = 0; i < files; ++i) {
        tree.file("parent/top/sub/f" + std::to_string(i), 10);
    }
    const auto top = tree.path("parent/top");
    if (!giveAway(tree, "parent") || !giveAway(tree, "parent/top/sub")) {
        return "chown failed";
    }
    const auto identity = lstatIdentity(top);
    const auto manifest = recordManifest(top);
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            SafeRemover::removePermanently(top, identity, manifest, tree.path());
            return std::string("removed");
        } catch (const PartialRemovalError& error) {
            return error.description() + " | left " + std::to_string(error.left());
        } catch (const FileSystemError& error) {
            return "not partial: " + error.description();
        }
    });
    return outcome.succeeded ? outcome.value : outcome.failure;
}

TEST(SafeRemovalStopped, SaysHowFarItGot) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) {
        GTEST_SKIP() << "needs root to run the removal as another user";
    }
    testing::FixtureTree three;
    EXPECT_EQ(removalStoppedInside(three, 3),
              "Removal stopped at an error after 3 items were removed: Access denied: " +
                  three.path("parent/top/sub").string() + " | left 2");
    testing::FixtureTree one;
    EXPECT_EQ(removalStoppedInside(one, 1), "Removal stopped at an error after 1 item was removed: Access denied: " +
                                                one.path("parent/top/sub").string() + " | left 2");
}

TEST(SafeRemovalStopped, NothingRemovedThrowsTheErrorItself) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) {
        GTEST_SKIP() << "needs root to run the removal as another user";
    }
    testing::FixtureTree tree;
    tree.file("parent/top/f", 10);
    ASSERT_TRUE(giveAway(tree, "parent"));
    const auto top = tree.path("parent/top");
    const auto identity = lstatIdentity(top);
    const auto manifest = recordManifest(top);
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            SafeRemover::removePermanently(top, identity, manifest, tree.path());
            return std::string("removed");
        } catch (const FileSystemError& error) {
            return error.description();
        }
    });
    EXPECT_EQ(outcome.value, "Access denied: " + tree.path("parent/top/f").string());
}

// Where folders cannot be opened with openat2 (an old kernel, a sandbox refusing it), a folder
// bound inside the item is still found before it is opened, and stays with what it shows.
TEST(SafeRemovalWithoutOpenat2, AFolderBoundInsideStaysAndItsSourceIsNeverEntered) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to bind a folder";
    for (const int refusal : {ENOSYS, EPERM}) {
        SCOPED_TRACE(refusal);
        testing::FixtureTree tree;
        tree.file("item/a/one", 1000);
        tree.file("item/three", 10);
        tree.file("elsewhere/precious", 100);
        const auto mountPoint = tree.folder("item/a/bound");
        const auto bound = testing::PrivateMount::binding(tree.path("elsewhere"), mountPoint);
        if (!bound.mounted()) GTEST_SKIP() << "cannot bind a folder here";
        // All of it the child's own, so that only the checks keep anything.
        const auto giveToChild = [](const fs::path& path) {
            return ::lchown(path.c_str(), testing::UnprivilegedChild::kNobody, testing::UnprivilegedChild::kNobody) ==
                   0;
        };
        ASSERT_TRUE(giveToChild(tree.path()));
        for (const auto& entry : fs::recursive_directory_iterator(tree.path())) ASSERT_TRUE(giveToChild(entry.path()));
        const auto item = tree.path("item");
        const auto identity = lstatIdentity(item);
        const auto manifest = recordManifest(item);
        const auto outcome = testing::UnprivilegedChild().run([&] {
            if (!testing::failSystemCall(SYS_openat2, refusal)) return std::string("no filter");
            const auto stats = SafeRemover::removePermanently(item, identity, manifest, tree.path());
            return std::to_string(stats.filesRemoved) + " files, " + std::to_string(stats.directoriesRemoved) +
                   " folders removed, " + std::to_string(stats.keptUnreviewed) + " kept";
        });
        ASSERT_TRUE(outcome.succeeded) << outcome.failure;
        if (outcome.value == "no filter") GTEST_SKIP() << "openat2 cannot be refused here";
        EXPECT_EQ(outcome.value, "2 files, 0 folders removed, 1 kept");
        EXPECT_TRUE(present(tree.path("elsewhere/precious")));
        EXPECT_TRUE(present(mountPoint));
    }
}

TEST(PartialRemovalError, DescribesTheCountAndTheError) {
    const auto error = FileSystemError::posix("/x", EIO);
    EXPECT_EQ(PartialRemovalError(RemovalStats{.filesRemoved = 2, .directoriesRemoved = 1}, 4, error).description(),
              "Removal stopped at an error after 3 items were removed: " + error.description());
    EXPECT_EQ(PartialRemovalError(RemovalStats{.directoriesRemoved = 1}, 1, error).description(),
              "Removal stopped at an error after 1 item was removed: " + error.description());
}

}  // namespace
}  // namespace qm
