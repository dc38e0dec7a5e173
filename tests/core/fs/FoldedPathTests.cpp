/*
 * Checks a folded path against the two steps it stands for, normalising and then folding the data
 * volume, over a table of awkward paths. A result either refers to the caller's text or holds its
 * own, so the tests look at where the characters lie as well as at what they say. The last test
 * lets the source string die before the result is read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/fs/FoldedPath.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"

namespace qm {
namespace {

// FoldedPath gives what normalising and folding the data volume give, whether it refers to the
// path as given or copies it, and refers to it exactly when that is the same text.
TEST(FoldedPath, AgreesWithNormalisingAndFolding) {
    // "/System/Volumes/Database" begins with the data volume's characters but is another folder.
    // The two strings with a NUL are given a length, since a bare literal would end at the NUL.
    const std::vector<std::string> paths{"",
                                         "/",
                                         "//",
                                         "/.",
                                         "/..",
                                         "relative",
                                         "relative/x",
                                         "/a",
                                         "/a/",
                                         "/a//b",
                                         "/a/./b",
                                         "/a/../b",
                                         "/a/..b",
                                         "/a/b.",
                                         "/a/.b",
                                         "/System/Volumes/Data",
                                         "/System/Volumes/Data/",
                                         "/System/Volumes/Data/Users/a",
                                         "/System/Volumes/Database",
                                         "/System/Volumes/Dat",
                                         "/System/Volumes",
                                         "//System/Volumes/Data/x",
                                         std::string("/a\0b", 4),
                                         std::string("/a/\0", 4),
                                         "/Users/a/Library/Caches/source1/item1",
                                         "/Users/a/Library/Caches/source1/item1/",
                                         "/Users/Jose\xCC\x81/x"};
    // Bound by reference, because a copy made here would have its own buffer and the address check
    // below would compare the wrong one.
    for (const std::string& path : paths) {
        const auto folded = FoldedPath::of(path);
        const auto normal = PathPolicy::normalized(path);
        ASSERT_EQ(folded.has_value(), normal.has_value()) << path;
        // Both refused the path, so there is no text to compare.
        if (!folded) continue;
        const std::string expected = foldingDataVolume(*normal);
        EXPECT_EQ(folded->view(), expected) << path;
        EXPECT_EQ(folded->text(), expected) << path;
        // "/a" must point into the given string, while "/a//b" becomes "/a/b" and must not.
        EXPECT_EQ(folded->view().data() == path.data(), expected == path) << path;
    }
}

TEST(FoldedPath, ACopyKeepsItsOwnText) {
    std::optional<FoldedPath> copy;
    {
        const std::string given = "/a//b";
        // The result is moved out of a temporary and `given` ends at the brace, so the view must
        // rest on text that `copy` itself owns.
        copy = FoldedPath::of(given);
    }
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->view(), "/a/b");
}

}  // namespace
}  // namespace qm
