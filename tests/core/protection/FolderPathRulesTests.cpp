#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fs/ProtectionPaths.h"
#include "core/protection/FolderPathRules.h"
#include "tests/core/protection/ProtectionTestSupport.h"

namespace qm {
namespace {

std::shared_ptr<const ProtectionRule> sharedRuleNamed(std::string id) {
    return std::make_shared<const ProtectionRule>(ProtectionRule{.id = std::move(id)});
}

InsideRules insideRules(const std::vector<std::pair<std::string, bool>>& targets) {
    InsideRules rules;
    for (const auto& [target, exact] : targets) rules.add({target, exact, sharedRuleNamed(target)});
    return rules;
}

GlobRules globRules(const std::vector<std::string>& patterns) {
    std::vector<ProtectionRule> rules;
    for (const std::string& pattern : patterns) {
        rules.push_back(ProtectionRule{.id = pattern, .matcher = {ProtectionMatcher::Glob{pattern}}});
    }
    return GlobRules(std::move(rules));
}

// The paths of walks of random trees, depth first, each folder's entries resumed after a
// subfolder's: names that are targets, hold the globs' literals, cross the "/" before them, or make
// a path that is not comparable (empty, ".", NUL, on the data volume).
std::vector<std::string> walkedFolderPaths(unsigned seed) {
    const std::vector<std::string> names{"a",
                                         "Users",
                                         "Music",
                                         "Keep",
                                         ".env",
                                         ".claude",
                                         "Library",
                                         "Group Containers",
                                         "x.openai.y",
                                         "é",
                                         "\u212A",
                                         ".",
                                         "",
                                         "..",
                                         "b",
                                         "Data",
                                         "Notes.txt",
                                         "Mu",
                                         "Musical",
                                         ".ENV.x",
                                         std::string("n\0l", 3),
                                         "Volumes"};
    std::vector<std::string> paths =
        testing::randomWalkPaths(seed, names,
                                 {"", "/Users/a", "/Users/a/Library/Group Containers", "/é", "x", "/System/Volumes",
                                  "/System/Volumes/Data/Users/a", "/Users/a/Music"});
    paths.insert(paths.end(), {"/", "/x", "a/b", "/Users/a/", "/Users/a/Music/Keep", "/Users/a/Music"});
    return paths;
}

// Along a walk's paths, with a second set of rules asked in between, what was found for each
// path's folder answers as isComparable and each path looked up on its own do.
TEST(FolderPathRules, AnswerForEachPathAsLookingItUpAlone) {
    const InsideRules inside = insideRules({{"/Users/a/Music/Keep", true},
                                            {"/Users/a/Music", false},
                                            {"/Users/a/.env", true},
                                            {"/Users/a/Library/Group Containers/b", false},
                                            {"/Users/a/Mu", false},
                                            {"/é/a/a", true},
                                            {"/Users/a/Notes.txt", true}});
    const GlobRules globs =
        globRules({"*/.env", "*/.env.*", "*/.claude/*", "/Users/a/Library/Group Containers/*openai*", "*K*", "*é*"});
    const InsideRules otherInside = insideRules({{"/", false}, {"/Users", true}});
    const GlobRules otherGlobs = globRules({"*/.claude", "*a/b*"});
    // Lists without rules, each of its own, find the same for every folder and share what was found.
    const InsideRules none;
    const InsideRules alsoNone;
    const auto idOf = [](const ProtectionRule* rule) { return rule ? rule->id : std::string("none"); };
    FolderPathRules folders;
    for (unsigned seed : {3u, 5u, 8u, 13u}) {
        std::size_t asked = 0;
        for (const std::string& path : walkedFolderPaths(seed)) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos) continue;
            ++asked;
            // Now and then another policy's rules, then these again.
            const bool other = asked % 7 == 0;
            const InsideRules& insideAsked =
                other ? otherInside : (asked % 11 == 0 ? none : (asked % 13 == 0 ? alsoNone : inside));
            const GlobRules& globsAsked = other ? otherGlobs : globs;
            const FolderPathRules::Folder& folder = folders.of(insideAsked, globsAsked, path, slash);
            // "/" is comparable, but names no entry of a folder: it is judged as other paths are.
            const bool comparable = folder.comparable && isComparableInFolder(path, slash);
            ASSERT_EQ(comparable, path != "/" && isComparable(path)) << path;
            if (!comparable) continue;
            ASSERT_EQ(idOf(insideAsked.firstMatch(folder.inside, path)), idOf(insideAsked.firstMatch(path))) << path;
            ASSERT_EQ(idOf(globsAsked.firstMatch(path, folder.globs)), idOf(globsAsked.firstMatch(path))) << path;
        }
    }
}

}  // namespace
}  // namespace qm
