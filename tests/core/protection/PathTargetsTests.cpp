#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/ProtectionPaths.h"
#include "core/protection/PathTargets.h"

namespace qm {
namespace {

using TargetList = std::vector<std::pair<std::string, bool>>;  // target, exact

// Every target tried in order, as a rule list without the index is matched.
std::vector<std::uint32_t> eachTargetInTurn(const TargetList& targets, const std::string& path) {
    std::vector<std::uint32_t> matching;
    for (std::size_t position = 0; position < targets.size(); ++position) {
        const auto& [target, exact] = targets[position];
        if (path == target || (!exact && liesInside(path, target)))
            matching.push_back(static_cast<std::uint32_t>(position));
    }
    return matching;
}

// Paths around each target: itself, below it, one byte longer, with a trailing "/", its parent,
// and the edges every lookup must answer as trying each target does.
std::vector<std::string> pathsAround(const TargetList& targets) {
    std::vector<std::string> paths{"", "/", "//", "/a", "/a/", "a", "a/b", "//a", "/b", "/a/b/c/d/e"};
    for (const auto& [target, exact] : targets) {
        for (const std::string& path : {target, target + "/x", target + "x", target + "/", target + "/x/y",
                                        "/" + target, target.empty() ? target : target.substr(0, target.size() - 1)}) {
            paths.push_back(path);
        }
    }
    return paths;
}

// Lists of targets: nested folders and exact paths, a target listed twice, "/" and "" in both
// kinds, relative and odd ones, none.
std::vector<TargetList> targetLists() {
    return {
        {{"/Users/a/Music/Keep", false},
         {"/Users/a/Music", false},
         {"/Users/a/Notes.txt", true},
         {"/Users/a/Music/Keep/x", true},
         {"/Users/a/Mu", false},
         {"/Users/b", true},
         {"/Users/a/Music", true},  // the same target twice, once exact
         {"/Users/a/Music", false}},
        {{"/", false}},
        {{"/", true}, {"/a", false}},
        {{"", false}},
        {{"", true}, {"/", false}, {"/", true}},
        {{"/a/b", false}, {"/", false}},
        {{"/a/b/c", true}, {"/a", true}, {"/a/b", false}},
        {{"relative/x", false}, {"a", false}, {"a/", false}, {"/a/", false}, {"//a", false}},
        {},
        // whole paths of one folder beside folders holding it
        {{"/Users/a/Music/Keep/y", false},
         {"/Users/a/Music/Keep/x/z", false},
         {"/Users/a/Music/Keep/x", true},
         {"/Users/a/Music/Keep", false}},
        {{"/a/b", false}, {"/", false}, {"/a/b/c", true}, {"/a/b/c", false}, {"/a/bc", true}},
        {{"/a/b/c", true}, {"/a", true}, {"/a/b", false}, {"/a/b/d/e", true}, {"/a/b/d", true}},
    };
}

TEST(PathTargets, FindsEveryMatchingTargetAsTryingEachInTurn) {
    const std::vector<TargetList> lists = targetLists();
    for (std::size_t list = 0; list < lists.size(); ++list) {
        PathTargets targets;
        for (const auto& [target, exact] : lists[list]) targets.add(target, exact);
        EXPECT_EQ(targets.size(), lists[list].size());
        for (const std::string& path : pathsAround(lists[list])) {
            const auto expected = eachTargetInTurn(lists[list], path);
            std::vector<std::uint32_t> found{7};  // appended after what is there
            targets.appendMatches(path, found);
            found.erase(found.begin());
            EXPECT_EQ(found, expected) << list << " " << path;
            const auto first = targets.firstMatch(path);
            EXPECT_EQ(first, expected.empty() ? std::nullopt : std::optional<std::size_t>(expected.front()))
                << list << " " << path;
        }
    }
}

// The paths of one folder answered with what was found for the folder, found on its own or from
// what was found for each folder above it in turn, as looking each path up does.
TEST(PathTargets, AFolderAnswersForItsPathsAsEachPathLookedUp) {
    const std::vector<TargetList> lists = targetLists();
    for (std::size_t list = 0; list < lists.size(); ++list) {
        PathTargets targets;
        for (const auto& [target, exact] : lists[list]) targets.add(target, exact);
        for (const std::string& path : pathsAround(lists[list])) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash + 1 == path.size()) continue;  // no name in a folder
            const std::string folder = path.substr(0, slash);
            const auto expected = targets.firstMatch(path);
            PathTargets::FolderMatches alone;
            targets.matchFolder(folder, alone);
            EXPECT_EQ(targets.firstMatch(alone, path), expected) << list << " " << path;
            // Down from "" through each folder above, when the folder is absolute.
            if (!folder.empty() && folder.front() != '/') continue;
            PathTargets::FolderMatches above;
            targets.matchFolder("", above);
            std::size_t length = 0;
            while (length < folder.size()) {
                const std::size_t next = std::min(folder.find('/', length + 1), folder.size());
                PathTargets::FolderMatches below;
                targets.matchSubfolder(folder.substr(0, next), length, above, below);
                above = below;
                length = next;
            }
            EXPECT_EQ(targets.firstMatch(above, path), expected) << list << " " << path << " stepwise";
        }
    }
}

}  // namespace
}  // namespace qm
