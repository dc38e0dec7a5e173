/*
 * Tests moving a reviewed item to the Trash, and the numbered names given when a name is taken
 * there. The fixture builds a home folder and an owner, and its helper reads an item's identity
 * just before asking for the move. Tests about a stale identity or a link above the item read the
 * identity themselves first and call the remover directly. Successful moves are checked by the
 * returned path; refusals by the exact error, the path it names and the item still being in place.
 * Tests that need a second volume mount one inside the fixture and skip where that is not
 * possible.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/NumberedName.h"
#include "core/removal/SafeRemover.h"
#include "core/removal/TrashFolder.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "support/Thrown.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::present;
using testing::thrown;

mode_t modeOf(const fs::path& path) {
    // Zeroed first, so a path that lstat cannot read gives mode 0, which matches no mode expected
    // here.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // Drops the file type but keeps the sticky bit, which the shared Trash folder is checked for.
    return status.st_mode & 07777;
}

// A fixture home on the same volume as the items, so its ".Trash" is the Trash they go to.
class TrashMove : public ::testing::Test {
protected:
    std::string move(const fs::path& path) {
        // The identity is taken at the moment of the call, so a change made earlier goes unnoticed
        // here. A test of a changed item has to pass its own, older identity.
        return SafeRemover::moveToTrash(path, lstatIdentity(path), tree.path(), owner);
    }

    // Declared before the owner, whose initializer makes the home folder inside this tree.
    testing::FixtureTree tree;
    TrashOwner owner{tree.folder("home"), ::geteuid()};
};

TEST_F(TrashMove, MovesIntoAnOwnerOnlyTrashOnTheHomeVolume) {
    const auto file = tree.file("docs/report.pdf", 10);
    const auto identity = lstatIdentity(file);
    const auto moved = move(file);
    EXPECT_EQ(moved, tree.path("home/.Trash/report.pdf").string());
    EXPECT_FALSE(present(file));
    // The item arrives as the same file: a copy would have an inode of its own.
    EXPECT_EQ(lstatIdentity(moved), identity);
    EXPECT_EQ(modeOf(tree.path("home/.Trash")), 0700u);
}

TEST_F(TrashMove, NumbersANameThatIsTakenAndReplacesNothing) {
    tree.file("home/.Trash/report.pdf", 1);
    tree.file("home/.Trash/report 2.pdf", 2);
    const auto moved = move(tree.file("docs/report.pdf", 10));
    EXPECT_EQ(moved, tree.path("home/.Trash/report 3.pdf").string());
    // The sizes 1 and 2 tell the older files from the 10-byte one just moved, so an overwrite
    // would show.
    EXPECT_EQ(fs::file_size(tree.path("home/.Trash/report.pdf")), 1u);
    EXPECT_EQ(fs::file_size(tree.path("home/.Trash/report 2.pdf")), 2u);
    tree.folder("home/.Trash/folder");
    EXPECT_EQ(move(tree.folder("docs/folder")), tree.path("home/.Trash/folder 2").string());
}

TEST(NumberedName, NumbersTheStemAndFitsTheLongestName) {
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 127; ++i) text += "\u00e9";  // two bytes each
        return text;
    }();
    struct Row {
        std::string name;
        std::uint64_t number;
        std::string expected;
    };
    // Worked against the limit of 255 bytes: " 2" leaves 253 for the stem, and two-byte characters
    // fill only 252 of them. " 2.txt" leaves 249, so 248 are used. With 253 letters after the dot,
    // "a 2." and the extension would come to 257, so the whole name is cut as a stem.
    const std::vector<Row> rows = {
        {"a.tar.gz", 1, "a.tar.gz"},
        {"a.tar.gz", 2, "a.tar 2.gz"},
        {".profile", 3, ".profile 3"},
        {"folder", 2, "folder 2"},
        {"Untitled", 10001, "Untitled 10001"},
        // 254 bytes of two-byte characters and one more: the cut never splits a character.
        {accents + "x", 2, accents.substr(0, 252) + " 2"},
        {accents + ".txt", 2, accents.substr(0, 248) + " 2.txt"},
        // An extension that would leave no room is part of the stem.
        {"a." + std::string(253, 'e'), 2, "a." + std::string(251, 'e') + " 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        const std::string numbered = numberedName(row.name, row.number);
        EXPECT_EQ(numbered, row.expected);
        EXPECT_LE(numbered.size(), 255u);
    }
}

TEST_F(TrashMove, MovesALinkItselfAndNeverItsTarget) {
    tree.file("docs/target", 10);
    const auto link = tree.symlink("docs/link", "target");
    const auto moved = move(link);
    // The link's relative target does not exist beside it in the Trash, so this check must look at
    // the link itself, which is_symlink does.
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_TRUE(present(tree.path("docs/target")));
}

TEST_F(TrashMove, RefusesALinkAboveTheItem) {
    tree.file("docs/file", 10);
    tree.symlink("via", "docs");
    // Read through the real folder, so the identity is right and only the link in the path can
    // cause the refusal.
    const auto reviewed = lstatIdentity(tree.path("docs/file"));
    EXPECT_EQ(
        thrown<FileSystemError>([&] { SafeRemover::moveToTrash(tree.path("via/file"), reviewed, tree.path(), owner); }),
        FileSystemError::isSymlink(tree.path("via")));
    EXPECT_TRUE(present(tree.path("docs/file")));
}

TEST_F(TrashMove, RefusesAnItemThatChanged) {
    const auto file = tree.file("docs/file", 10);
    const auto reviewed = lstatIdentity(file);
    tree.file("docs/file", 11);
    EXPECT_EQ(thrown<FileSystemError>([&] { SafeRemover::moveToTrash(file, reviewed, tree.path(), owner); }),
              FileSystemError::identityMismatch(file));
    EXPECT_TRUE(present(file));
}

TEST_F(TrashMove, RefusesATrashThatIsNotTheOwnersOwn) {
    const auto file = tree.file("docs/file", 10);
    const auto trash = tree.folder("home/.Trash");
    // Giving a folder to another user takes privilege, so the test stops here without it.
    ASSERT_EQ(::chown(trash.c_str(), owner.uid + 1, 0), 0);
    EXPECT_EQ(thrown<FileSystemError>([&] { move(file); }), FileSystemError::accessDenied(trash));

    // Works only on an empty folder, which it is because the refused move put nothing in it. The
    // name must be free for the link.
    fs::remove(trash);
    tree.folder("elsewhere");
    tree.symlink("home/.Trash", "../elsewhere");
    // A link in place of the Trash is reported as not being a folder, unlike a link above the
    // item, which is reported as a link.
    EXPECT_EQ(thrown<FileSystemError>([&] { move(file); }), FileSystemError::notADirectory(trash));
    EXPECT_TRUE(present(file));
    EXPECT_TRUE(fs::is_empty(tree.path("elsewhere")));
}

TEST_F(TrashMove, UsesTheTrashesFolderOfAnotherVolume) {
    const auto volume = testing::PrivateMount::smallVolume(tree.folder("volume"));
    if (!volume.mounted()) GTEST_SKIP() << "cannot mount a file system here";
    const auto file = tree.file("volume/file", 10);
    std::string moved;
    EXPECT_NO_THROW(moved = move(file));
    const auto trashes = tree.path("volume/.Trashes");
    const auto expected = trashes / std::to_string(owner.uid) / "file";
    EXPECT_EQ(moved, expected.string());
    EXPECT_TRUE(present(expected));
    // Sticky, with write and search but no read for everyone: users can make a folder of their own
    // here, but cannot list the others or remove them.
    EXPECT_EQ(modeOf(trashes), 01333u);
    EXPECT_EQ(modeOf(trashes / std::to_string(owner.uid)), 0700u);
}

// Others can reach into a shared folder that is not root's and sticky, or an own folder with
// more than owner-only access: the item would not be safe there.
TEST_F(TrashMove, RefusesATrashesFolderOthersCanTamperWith) {
    const auto volume = testing::PrivateMount::smallVolume(tree.folder("volume"));
    if (!volume.mounted()) GTEST_SKIP() << "cannot mount a file system here";
    const auto file = tree.file("volume/file", 10);
    const auto trashes = tree.folder("volume/.Trashes");
    const auto own = tree.folder("volume/.Trashes/" + std::to_string(owner.uid));
    struct Row {
        std::string name;
        uid_t trashesOwner;
        mode_t trashesMode;
        mode_t ownMode;
        fs::path refused;
    };
    // Each row breaks one condition and keeps the others, so the path in the error shows which
    // folder was refused.
    const std::vector<Row> rows = {
        {"shared folder not root's", 1, 01333, 0700, trashes},
        {"shared folder not sticky", 0, 0333, 0700, trashes},
        {"own folder open to others", 0, 01333, 0755, own},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Owner and both modes are set anew for each row, so nothing carries over from the row
        // before.
        ASSERT_EQ(::chown(trashes.c_str(), row.trashesOwner, 0), 0);
        ASSERT_EQ(::chmod(trashes.c_str(), row.trashesMode), 0);
        ASSERT_EQ(::chmod(own.c_str(), row.ownMode), 0);
        EXPECT_EQ(thrown<FileSystemError>([&] { move(file); }), FileSystemError::accessDenied(row.refused));
        EXPECT_TRUE(present(file));
    }
}

TEST_F(TrashMove, ManyItemsOfOneNameNeverRunOutOfNumbers) {
    tree.file("home/.Trash/Untitled", 1);
    // Made through the folder's descriptor: ten thousand fixture files by path take seconds.
    const FileDescriptor trash(::open(tree.path("home/.Trash").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Takes the numbers 2 to 10001, which with the plain name leaves 10002 as the first free one.
    // O_EXCL makes a pass fail if its name already exists.
    for (int number = 2; number <= 10001; ++number) {
        const std::string name = "Untitled " + std::to_string(number);
        ASSERT_TRUE(FileDescriptor(::openat(trash.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
                        .isOpen());
    }
    EXPECT_EQ(move(tree.file("docs/Untitled", 10)), tree.path("home/.Trash/Untitled 10002").string());
}

TEST_F(TrashMove, ALongestNameThatIsTakenIsShortenedToFit) {
    // 118 + 127 + 10 bytes make exactly 255. Adding " 2" takes two bytes from the end of the stem,
    // so 125 of the 127 letters stay and the extension is kept whole.
    const std::string name = std::string(118, 'n') + std::string(127, 'e') + ".extension";
    ASSERT_EQ(name.size(), 255u);
    tree.file("home/.Trash/" + name, 1);
    const auto moved = move(tree.file("docs/" + name, 10));
    EXPECT_EQ(moved,
              tree.path("home/.Trash/" + std::string(118, 'n') + std::string(125, 'e') + " 2.extension").string());
}

}  // namespace
}  // namespace qm
