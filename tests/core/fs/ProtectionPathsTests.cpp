/*
 * Tests the quick text checks that come before paths are compared for protection. One check says
 * whether a path can be compared as it stands, another does the same for a folder part, and a
 * third tells whether one path lies inside another. The quick answers are held against slower
 * ones: the full conversion for paths, and separate searches for folder parts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fs/ProtectionPaths.h"

namespace qm {
namespace {

// A path said to be comparable must come back from comparablePath unchanged; the others are
// normalised or folded (or, for a few, left as they are by the full check).
TEST(ProtectionPaths, ComparablePathsComeBackUnchanged) {
    // "/a/.b/.." counts as comparable: this check does not look for "..", and the conversion
    // leaves such a path alone. "/System/Volumes/Database" passes because only the whole component
    // "Data" is folded away.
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

// The one-pass check of a folder part against reading it for each thing it must not hold.
TEST(ProtectionPaths, FolderPartsAreCheckedAsSearchingEachFault) {
    const auto searched = [](std::string_view folder) {
        if (folder.empty()) return true;
        // The ending "/." needs its own test, since the search for "/./" misses a dot component
        // with nothing after it.
        if (folder.front() != '/' || folder.back() == '/' || folder.ends_with("/.")) return false;
        return folder.find("//") == std::string_view::npos && folder.find("/./") == std::string_view::npos &&
               folder.find('\0') == std::string_view::npos;
    };
    const std::vector<std::string> pieces{"/", ".", "a", "..", std::string(1, '\0'), "/.", "b."};
    // A fixed seed gives the same sequence in every run, so a failing round can be repeated. Each
    // folder joins zero to six pieces; "/", "/." and "/" give "//./", which holds two faults at
    // once.
    std::mt19937 random(23);
    for (int round = 0; round < 5000; ++round) {
        std::string folder;
        const int count = static_cast<int>(random() % 7);
        for (int k = 0; k < count; ++k) folder += pieces[random() % pieces.size()];
        ASSERT_EQ(isComparableFolderPart(folder), searched(folder)) << folder;
    }
}

TEST(ProtectionPaths, LiesInsideComparesWholeComponents) {
    // "/Users/ab" begins with the text "/Users/a" but lies beside it, so the byte after the shared
    // part must be a slash or the end. The roots "/" and "" hold every path tried with them here.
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
