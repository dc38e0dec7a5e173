/*
 * Checks that DirectoryStream lists a folder completely through both of its readers, readNames and
 * forEachName, and that they agree on names and order. Failures come back as errno values, with 0
 * for success, and leave the caller's list empty.
 */
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/DirectoryStream.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

FileDescriptor openFolder(const std::string& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// More names than one read of the kernel's listing returns, and names that only look like "." or "..".
TEST(DirectoryStream, ListsEveryNameButDotAndDotDotOverSeveralReads) {
    testing::FixtureTree tree;
    std::vector<std::string> expected{".hidden", "..twice", "...", ".a"};
    // The names have 121 to 123 characters, about 73,700 bytes together, which is what forces
    // several reads.
    for (int index = 0; index < 600; ++index) expected.push_back(std::string(120, 'n') + std::to_string(index));
    for (const std::string& name : expected) tree.file(name, 1);

    DirectoryStream stream(openFolder(tree.path()));
    ASSERT_TRUE(stream.isOpen());
    std::vector<std::string> names;
    std::size_t calls = 0;
    std::size_t lastKept = 0;
    EXPECT_EQ(stream.readNames(names,
                               [&](std::size_t kept) {
                                   ++calls;
                                   lastKept = kept;
                               }),
              0);
    // The callback runs once for each name kept, and its last value is the total, 604 here.
    // Skipped entries must not be counted.
    EXPECT_EQ(calls, expected.size());
    EXPECT_EQ(lastKept, expected.size());

    // Read again, name by name: the same names in the same order, each followed by its NUL.
    DirectoryStream again(openFolder(tree.path()));
    std::vector<std::string> each;
    EXPECT_EQ(again.forEachName([&](std::string_view name) {
        // The NUL lies just past the end of the view, so callers can hand data() to a C function
        // without copying the name.
        EXPECT_EQ(name.data()[name.size()], '\0');
        each.emplace_back(name);
    }),
              0);
    // Compared before sorting, because the order itself is part of the check.
    EXPECT_EQ(each, names);

    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(DirectoryStream, ReportsADescriptorThatIsNotAFolderOrNotOpen) {
    testing::FixtureTree tree;
    DirectoryStream file(FileDescriptor(::open(tree.file("file", 1).c_str(), O_RDONLY | O_CLOEXEC)));
    std::vector<std::string> names;
    // Opening succeeds on a regular file, so the error appears only when the listing is read.
    EXPECT_EQ(file.readNames(names), ENOTDIR);
    EXPECT_EQ(file.forEachName([&](std::string_view name) { names.emplace_back(name); }), ENOTDIR);

    DirectoryStream missing(openFolder(tree.path("missing")));
    EXPECT_FALSE(missing.isOpen());
    // The failed open left no valid descriptor. Reading then reports EBADF, not the ENOENT of the
    // open.
    EXPECT_EQ(missing.readNames(names), EBADF);
    EXPECT_EQ(missing.forEachName([&](std::string_view name) { names.emplace_back(name); }), EBADF);
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace qm
