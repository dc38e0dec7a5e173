#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/fs/ProtectionPaths.h"

namespace qm {
namespace {

// A path said to be comparable must come back from comparablePath unchanged; the others are
// normalised or folded (or, for a few, left as they are by the full check).
TEST(ProtectionPaths, ComparablePathsComeBackUnchanged) {
    const std::pair<std::string, bool> cases[] = {
        {"/", true},
        {"/Users/a/Music/.hidden", true},
        {"/Users/a/..b/...", true},
        {"/Users/a/name with space", true},
        {"/Users/a/", false},
        {"/Users//a", false},
        {"/Users/./a", false},
        {"/Users/a/.", false},
        {"/.", false},
        {"/./a", false},
        {"/.a/b.", true},
        {"/a/.b/..", true},
        {std::string("/a/\0", 4), false},
        {"relative/path", false},
        {"", false},
        {std::string("/a\0b", 4), false},
        {"/System/Volumes/Data", false},
        {"/System/Volumes/Data/Users/a", false},
        {"/System/Volumes/Database", true},
    };
    for (const auto& [path, comparable] : cases) {
        EXPECT_EQ(isComparable(path), comparable) << path;
        if (comparable) {
            EXPECT_EQ(comparablePath(path), path) << path;
        }
    }
}

TEST(ProtectionPaths, LiesInsideComparesWholeComponents) {
    const std::pair<std::pair<std::string, std::string>, bool> cases[] = {
        {{"/Users/a", "/Users/a"}, true},
        {{"/Users/a/b", "/Users/a"}, true},
        {{"/Users/ab", "/Users/a"}, false},
        {{"/Users/b/c", "/Users/a"}, false},
        {{"/Users", "/Users/a"}, false},
        {{"/Users/a", "/"}, true},
        {{"/", "/"}, true},
        {{"/Users/a", ""}, true},
        {{"", ""}, true},
        {{"Users/a", "/Users"}, false},
    };
    for (const auto& [paths, inside] : cases) {
        EXPECT_EQ(liesInside(paths.first, paths.second), inside) << paths.first << " in " << paths.second;
    }
}

}  // namespace
}  // namespace qm
