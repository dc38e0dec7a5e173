#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// The chain below a trusted root: reached when every folder on the way is a folder, and stopped
// with the error that names the first component that is not, a link above all (in the middle of
// the way or the folder itself), however the chain is reached.
TEST(FolderChain, ReachesTheFolderOrNamesWhatStopsIt) {
    testing::FixtureTree tree;
    tree.folder("root/a/b/c");
    tree.folder("outside/d");
    tree.file("root/a/file", "x");
    tree.symlink("root/a/middle", "b");
    tree.symlink("root/a/b/last", "c");
    const std::string root = tree.path("root").string();
    const struct {
        std::string folder;
        std::string trustedRoot;
        std::optional<FileSystemError::Case> error;
    } cases[] = {
        {root + "/a/b/c", root, std::nullopt},
        {root, root, std::nullopt},
        {tree.path("outside/d").string(), root, std::nullopt},
        {root + "/a/middle/c", root, FileSystemError::IsSymlink{root + "/a/middle"}},
        {root + "/a/b/last", root, FileSystemError::IsSymlink{root + "/a/b/last"}},
        {root + "/a/file/c", root, FileSystemError::NotADirectory{root + "/a/file"}},
        {root + "/a/missing/c", root, FileSystemError::NotFound{root + "/a/missing/c"}},
        // From "/" itself, as the helper reaches its items.
        {root + "/a/b/c", "/", std::nullopt},
        {root + "/a/middle/c", "/", FileSystemError::IsSymlink{root + "/a/middle"}},
        {root + "/a/b/last", "/", FileSystemError::IsSymlink{root + "/a/b/last"}},
    };
    for (const auto& row : cases) {
        try {
            const auto fd = openFolderChain(row.folder, row.trustedRoot);
            struct stat opened {};
            struct stat named {};
            ASSERT_EQ(::fstat(fd.get(), &opened), 0) << row.folder;
            ASSERT_EQ(::lstat(row.folder.c_str(), &named), 0) << row.folder;
            EXPECT_EQ(opened.st_ino, named.st_ino) << row.folder;
            EXPECT_FALSE(row.error) << row.folder;
        } catch (const FileSystemError& error) {
            EXPECT_EQ(std::optional(error.value()), row.error) << row.folder << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace qm
