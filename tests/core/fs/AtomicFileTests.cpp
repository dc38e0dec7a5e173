/*
 * Checks that AtomicFile::write either replaces the item at a path completely or throws and leaves
 * the folder as it was. Each test works in a fresh fixture tree and counts the folder's items
 * afterwards, which would show a temporary file left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs/AtomicFile.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using testing::contentsOf;

// Counts direct entries only, hidden ones included, so a leftover with a leading dot is noticed
// too.
std::size_t itemCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOne) {
    testing::FixtureTree tree;
    const auto path = tree.path("data.json");
    AtomicFile::write(path, "first");
    EXPECT_EQ(contentsOf(path), "first");
    // The length 18 is given because the text has a zero byte after "second": 6 + 1 + 11. Without
    // it the string would end there.
    AtomicFile::write(path, std::string("second\0with a zero", 18));
    EXPECT_EQ(contentsOf(path), std::string("second\0with a zero", 18));
    EXPECT_EQ(itemCount(tree.path()), 1u) << "no temporary file is left";
}

TEST(AtomicFile, ReplacesASymbolicLinkItselfNotItsTarget) {
    testing::FixtureTree tree;
    tree.file("target", "untouched");
    tree.symlink("data.json", "target");
    AtomicFile::write(tree.path("data.json"), "new");
    EXPECT_EQ(contentsOf(tree.path("target")), "untouched");
    // symlink_status does not follow links, so this proves that the link itself became a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(tree.path("data.json"))));
}

TEST(AtomicFile, FailuresLeaveWhatWasThereAndNoTemporaryFile) {
    testing::FixtureTree tree;
    tree.file("folder-as-target/inside", "kept");
    EXPECT_THROW(AtomicFile::write(tree.path("folder-as-target"), "x"), FileSystemError);
    EXPECT_EQ(contentsOf(tree.path("folder-as-target/inside")), "kept");
    EXPECT_EQ(itemCount(tree.path()), 1u);

    EXPECT_THROW(AtomicFile::write(tree.path("missing/data.json"), "x"), FileSystemError);
    tree.folder("real");
    tree.symlink("linked", "real");
    // A link as the parent folder is refused, and the count below shows that nothing was written
    // through it.
    EXPECT_THROW(AtomicFile::write(tree.path("linked/data.json"), "x"), FileSystemError);
    EXPECT_EQ(itemCount(tree.path("real")), 0u);
}

}  // namespace
}  // namespace qm
