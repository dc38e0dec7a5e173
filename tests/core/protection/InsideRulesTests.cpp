#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fs/ProtectionPaths.h"
#include "core/protection/InsideRules.h"

namespace qm {
namespace {

struct TargetCase {
    const char* target;
    bool exact;
};

// Rules named after their place in the list, so a verdict shows which came first.
InsideRules rulesOf(const std::vector<TargetCase>& targets) {
    InsideRules rules;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        auto rule = std::make_shared<const ProtectionRule>(ProtectionRule{.id = "rule" + std::to_string(index)});
        rules.add({targets[index].target, targets[index].exact, rule});
    }
    return rules;
}

// What the rules answer when tried one after the other, as the lookup by lengths must.
std::string oneByOne(const InsideRules& rules, const std::string& path) {
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const InsideRules::Rule& rule = rules[index];
        if (path == rule.target || (!rule.exact && liesInside(path, rule.target))) return rule.rule->id;
    }
    return "none";
}

std::string found(const InsideRules& rules, const std::string& path) {
    const ProtectionRule* rule = rules.firstMatch(path);
    return rule ? rule->id : "none";
}

TEST(InsideRules, TheFirstRuleHoldingThePathInTheListOrderDecides) {
    const InsideRules rules = rulesOf({
        {"/Users/a/Music/Keep", false},
        {"/Users/a/Music", false},
        {"/Users/a/Notes.txt", true},
        {"/Users/a/Music/Keep/x", true},
        {"/Users/a/Mu", false},
        {"/Users/b", true},
    });
    const std::pair<std::string, std::string> cases[] = {
        {"/Users/a/Music/Keep/x", "rule0"},  // the earlier folder wins over the exact rule
        {"/Users/a/Music/Keep", "rule0"},
        {"/Users/a/Music/Keeper", "rule1"},
        {"/Users/a/Music", "rule1"},
        {"/Users/a/Musical", "none"},
        {"/Users/a/Mu/x", "rule4"},
        {"/Users/a/Notes.txt", "rule2"},
        {"/Users/a/Notes.txt/inside", "none"},  // an exact rule holds nothing below it
        {"/Users/b", "rule5"},
        {"/Users/b/c", "none"},
        {"/Users/a", "none"},
        {"/", "none"},
        {"", "none"},
    };
    for (const auto& [path, rule] : cases) {
        EXPECT_EQ(found(rules, path), rule) << path;
        EXPECT_EQ(oneByOne(rules, path), rule) << path;
    }
}

// Targets as liesInside reads them at its edges: "/" holds every path, "" every absolute one.
TEST(InsideRules, EdgeTargetsAnswerAsTryingEachRule) {
    const std::vector<std::vector<TargetCase>> lists = {
        {{"/", false}}, {{"/", true}, {"/a", false}},    {{"", false}},
        {{"", true}},   {{"/a/b", false}, {"/", false}}, {{"/a/b/c", true}, {"/a", true}, {"/a/b", false}},
    };
    const std::vector<std::string> paths = {"", "/", "/a", "/a/", "/a/b", "/a/b/c", "/a/bc", "//a", "a", "a/b", "/b"};
    for (std::size_t list = 0; list < lists.size(); ++list) {
        const InsideRules rules = rulesOf(lists[list]);
        for (const std::string& path : paths)
            EXPECT_EQ(found(rules, path), oneByOne(rules, path)) << list << " " << path;
    }
}

}  // namespace
}  // namespace qm
