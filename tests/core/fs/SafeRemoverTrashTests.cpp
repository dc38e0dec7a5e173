/*
 * Exercises moving items to the Trash on a real file system. Each test records an item's identity,
 * asks for the move and then looks at both ends: where the item went, and what stayed when the
 * move was refused. The Trash is a folder in a fixture home, or one at the top of the item's own
 * volume when that differs from the home's. Two tests need privileges, one to change an owner and
 * one to mount a volume.
 */
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/fs/SafeRemover.h"
#include "core/fs/TrashFolder.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::present;
using testing::thrown;

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// bits together with the sticky and set-id bits; a missing path gives 0, as the structure starts
// zeroed.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A fixture home on the same volume as the items, so its ".Trash" is the Trash they go to.
class TrashMove : public ::testing::Test {
protected:
    // Takes the identity at the moment of the call, so the item always matches. Tests of a changed
    // or redirected item call the remover themselves with an identity read earlier.
    std::string move(const fs::path& path) {
        return SafeRemover::moveToTrash(path, FileIdentity::lstat(path), tree.path(), owner);
    }

    // Has to stay above the owner: members are initialised in declaration order, and the owner's
    // home is created in this tree.
    testing::FixtureTree tree;
    TrashOwner owner{tree.folder("home"), ::geteuid()};
};

TEST_F(TrashMove, MovesIntoAnOwnerOnlyTrashOnTheHomeVolume) {
    const auto file = tree.file("docs/report.pdf", 10);
    const auto identity = FileIdentity::lstat(file);
    const auto moved = move(file);
    EXPECT_EQ(moved, tree.path("home/.Trash/report.pdf").string());
    EXPECT_FALSE(present(file));
    // The same identity at the new place shows that the item itself was moved, not copied and
    // deleted.
    EXPECT_EQ(FileIdentity::lstat(moved), identity);
    EXPECT_EQ(modeOf(tree.path("home/.Trash")), 0700u);
}

TEST_F(TrashMove, NumbersANameThatIsTakenAndReplacesNothing) {
    tree.file("home/.Trash/report.pdf", 1);
    tree.file("home/.Trash/report 2.pdf", 2);
    const auto moved = move(tree.file("docs/report.pdf", 10));
    // Both "report.pdf" and "report 2.pdf" are taken, so the count goes on to 3. The sizes 1 and 2
    // checked next prove that neither file was overwritten by the 10-byte one.
    EXPECT_EQ(moved, tree.path("home/.Trash/report 3.pdf").string());
    EXPECT_EQ(fs::file_size(tree.path("home/.Trash/report.pdf")), 1u);
    EXPECT_EQ(fs::file_size(tree.path("home/.Trash/report 2.pdf")), 2u);
    tree.folder("home/.Trash/folder");
    EXPECT_EQ(move(tree.folder("docs/folder")), tree.path("home/.Trash/folder 2").string());
}

TEST(TrashNames, NumbersBeforeTheLastExtension) {
    EXPECT_EQ(numberedTrashName("a.tar.gz", 1), "a.tar.gz");
    EXPECT_EQ(numberedTrashName("a.tar.gz", 2), "a.tar 2.gz");
    // The leading dot does not start an extension, otherwise the number would land in front of the
    // whole name.
    EXPECT_EQ(numberedTrashName(".profile", 3), ".profile 3");
    EXPECT_EQ(numberedTrashName("folder", 2), "folder 2");
}

TEST_F(TrashMove, MovesALinkItselfAndNeverItsTarget) {
    tree.file("docs/target", 10);
    const auto link = tree.symlink("docs/link", "target");
    const auto moved = move(link);
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_TRUE(present(tree.path("docs/target")));
}

TEST_F(TrashMove, RefusesALinkAboveTheItem) {
    tree.file("docs/file", 10);
    tree.symlink("via", "docs");
    // The identity is read through the real folder and is correct, so only the link "via" can be
    // the reason for the refusal.
    const auto reviewed = FileIdentity::lstat(tree.path("docs/file"));
    EXPECT_EQ(thrown<FileSystemError>([&] { SafeRemover::moveToTrash(tree.path("via/file"), reviewed, tree.path(), owner); }),
              FileSystemError::isSymlink(tree.path("via")));
    EXPECT_TRUE(present(tree.path("docs/file")));
}

TEST_F(TrashMove, RefusesAnItemThatChanged) {
    const auto file = tree.file("docs/file", 10);
    const auto reviewed = FileIdentity::lstat(file);
    // Writing 11 bytes instead of 10 makes the file differ from the identity recorded just before.
    tree.file("docs/file", 11);
    EXPECT_EQ(thrown<FileSystemError>([&] { SafeRemover::moveToTrash(file, reviewed, tree.path(), owner); }), FileSystemError::identityMismatch(file));
    EXPECT_TRUE(present(file));
}

TEST_F(TrashMove, RefusesATrashThatIsNotTheOwnersOwn) {
    const auto file = tree.file("docs/file", 10);
    const auto trash = tree.folder("home/.Trash");
    // Giving the folder to another user needs privileges, so the test fails at this point without
    // them.
    ASSERT_EQ(::chown(trash.c_str(), owner.uid + 1, 0), 0);
    EXPECT_EQ(thrown<FileSystemError>([&] { move(file); }), FileSystemError::accessDenied(trash));

    // The real folder has to go before a link can take its name. The target stays empty, which
    // shows that the link was not followed.
    fs::remove(trash);
    tree.folder("elsewhere");
    tree.symlink("home/.Trash", "../elsewhere");
    EXPECT_EQ(thrown<FileSystemError>([&] { move(file); }), FileSystemError::notADirectory(trash));
    EXPECT_TRUE(present(file));
    EXPECT_TRUE(fs::is_empty(tree.path("elsewhere")));
}

TEST_F(TrashMove, UsesTheTrashesFolderOfAnotherVolume) {
    const auto volume = tree.folder("volume");
    if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    }
    const auto file = tree.file("volume/file", 10);
    std::string moved;
    // A throw is recorded but does not leave the test, so the volume is still unmounted.
    // Everything inside it is read into variables first, because it is gone after the unmount.
    EXPECT_NO_THROW(moved = move(file));
    const auto trashes = tree.path("volume/.Trashes");
    const auto expected = trashes / std::to_string(owner.uid) / "file";
    const bool movedThere = present(expected);
    const mode_t trashesMode = modeOf(trashes);
    const mode_t ownMode = modeOf(trashes / std::to_string(owner.uid));
    ::umount(volume.c_str());
    EXPECT_EQ(moved, expected.string());
    EXPECT_TRUE(movedThere);
    // Sticky, with write and search but no read: every user can make a folder in it, but users
    // without privileges cannot list it or remove another's.
    EXPECT_EQ(trashesMode, 01333u);
    EXPECT_EQ(ownMode, 0700u);
}

}  // namespace
}  // namespace qm
