#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/protection/GlobRules.h"
#include "core/protection/ProtectionEngine.h"
#include "tests/core/protection/ProtectionTestSupport.h"

namespace qm {
namespace {

TEST(UnicodeTextTest, LowerCasesToComposedForm) {
    EXPECT_EQ(lowercased("Drum KIT.WAV"), "drum kit.wav");
    EXPECT_EQ(lowercased("ÄRGER"), "ärger");
    EXPECT_EQ(lowercased("A\u0308rger"), "\u00e4rger");  // decomposed in, composed out
    EXPECT_EQ(lowercased("ΑΒΓ"), "αβγ");
    EXPECT_EQ(lowercased("İ"), "i\u0307");       // root locale, not Turkish
    EXPECT_EQ(lowercased("\u212Aext"), "kext");  // the Kelvin sign is a capital K
    EXPECT_EQ(lowercased("인증서"), "인증서");
    EXPECT_EQ(lowercased(std::string("a\xff") + "B"), "a\uFFFDb");  // ill-formed bytes are replaced
    EXPECT_EQ(lowercased(""), "");
}

TEST(UnicodeTextTest, WordBoundaries) {
    EXPECT_TRUE(standsAsWord("kit", 0, 3));
    EXPECT_TRUE(standsAsWord("a kit.", 2, 3));
    EXPECT_FALSE(standsAsWord("akit", 1, 3));
    EXPECT_FALSE(standsAsWord("kit9", 0, 3));
    EXPECT_FALSE(standsAsWord("日kit", 3, 3));  // a CJK ideograph is a letter
    EXPECT_FALSE(standsAsWord("kitⅣ", 0, 3));   // a Roman numeral is a number
    EXPECT_TRUE(standsAsWord("·kit·", 2, 3));
}

// What the index must agree with: each needle looked for on its own.
bool naiveAnyOccurs(const std::vector<std::string>& needles, const std::string& text) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](const std::string& needle) { return text.find(needle) != std::string::npos; });
}

bool naiveAnyWord(const std::vector<std::string>& needles, const std::string& text) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](const std::string& needle) { return ProtectionEngine::containsWord(text, needle); });
}

bool naiveAnyName(const std::vector<std::string>& needles, const std::string& text) {
    return std::any_of(needles.begin(), needles.end(), [&](const std::string& needle) {
        return needle.starts_with('.') ? text == needle : text.find(needle) != std::string::npos;
    });
}

std::string asciiLowered(std::string text) {
    for (char& c : text) c = lowercasedASCII(c);
    return text;
}

// Random texts built from pieces of the needles, so that near misses are common.
std::vector<std::string> randomTexts(unsigned seed) {
    std::mt19937 random(seed);
    const std::vector<std::string> pieces{"k", "I",  "t",    " ",   "drum",   ".",      "SSH", "ssh",
                                          "a", "b",  "u-he", "-",   "인증",   "서",     "x",   "9",
                                          "/", "/.", "env",  "ENV", "claude", "/users", "A"};
    std::vector<std::string> texts;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    return texts;
}

TEST(NeedleSetTest, AgreesWithSearchingEachNeedleAlone) {
    const std::vector<std::vector<std::string>> needleSets{
        {"kit", "drum kit", "a", ".ssh", "u-he", "ab", "인증서", "kits", ".a"},
        {".ssh", ".aws", ".a"},  // one first byte for all
        {"ssh"},
    };
    for (const auto& needles : needleSets) {
        const NeedleSet set(needles);
        for (const std::string& text : randomTexts(7)) {
            ASSERT_EQ(set.anyOccursIn(text), naiveAnyOccurs(needles, text)) << text;
            ASSERT_EQ(set.anyOccursAsWordIn(text), naiveAnyWord(needles, text)) << text;
            ASSERT_EQ(set.anyMatchesName(text), naiveAnyName(needles, text)) << text;
        }
    }
}

// Past the 64th needle nothing is reported.
std::vector<std::string> manyNeedles() {
    std::vector<std::string> needles{"/.env", "/users/a", "a/a/", "//", "i/", "/"};
    for (char first = 'a'; first <= 'z'; ++first) {
        for (const char* second : {"a", "/."}) needles.push_back(std::string(1, first) + second);
    }
    return needles;
}

// Split anywhere, a text's needles follow from those before the split: found after it or across it.
TEST(NeedleSetTest, ReportsEachNeedleFoundIgnoringASCIICase) {
    const std::vector<std::vector<std::string>> needleSets{
        {"/.env", "/.claude", "/users/a", "/.env."},  // one first byte, not a letter
        {"ssh", "sa", "kit"},
        {"ab", "a"},  // one first byte, a letter
        {"", "a/a/", "/users/a/library/group containers/", "//", "env/.", "인증"},
        manyNeedles(),
    };
    for (const auto& needles : needleSets) {
        const NeedleSet set(needles);
        for (const std::string& text : randomTexts(11)) {
            std::uint64_t expected = 0;
            for (std::size_t k = 0; k < std::min<std::size_t>(set.needles().size(), 64); ++k) {
                if (asciiLowered(text).find(set.needles()[k]) != std::string::npos) expected |= std::uint64_t{1} << k;
            }
            ASSERT_EQ(set.occurringFoldingASCII(text), expected) << text;
            for (std::size_t split = 0; split <= text.size(); ++split) {
                const std::uint64_t before = set.occurringFoldingASCII(text.substr(0, split));
                ASSERT_EQ(set.occurringFoldingASCII(text, split, before), expected) << text << " split at " << split;
            }
        }
    }
}

// The needles a rule list shares are searched as one set: every needle found must be each one
// that occurs on its own, none missed, past the 64 that occurringFoldingASCII reports.
TEST(NeedleSetTest, AppendsEveryNeedleThatOccurs) {
    std::vector<std::string> many{"", "kit", "drum kit", "a", ".ssh", "u-he", "ab", "인증서", "kits", ".a", "ssh"};
    for (int number = 0; number < 70; ++number) many.push_back(fmt::format("x{}", number));
    const std::vector<std::vector<std::string>> needleSets{many, {".ssh", ".aws", ".a"}, {"ssh"}, {}};
    for (const auto& needles : needleSets) {
        const NeedleSet set(needles);
        for (std::string text : randomTexts(13)) {
            text += std::to_string(text.size() * 7);  // reaches the "x" needles now and then
            std::vector<std::uint32_t> found{99999};  // appended after what is there
            set.appendOccurring(text, found);
            ASSERT_EQ(found.front(), 99999u);
            const std::set<std::uint32_t> distinct(found.begin() + 1, found.end());
            std::set<std::uint32_t> expected;
            for (std::size_t k = 0; k < set.needles().size(); ++k) {
                if (text.find(set.needles()[k]) != std::string::npos) expected.insert(static_cast<std::uint32_t>(k));
            }
            ASSERT_EQ(distinct, expected) << text;
        }
    }
}

// The screen may let a text through that holds no needle, never turn one away that holds one;
// sets with a needle shorter than three bytes are searched.
TEST(NeedleSetTest, TheScreenNeverTurnsAwayATextHoldingANeedle) {
    const std::vector<std::vector<std::string>> needleSets{
        {"kit", "drum kit", ".ssh", "u-he", "인증서", "kits", "claude", "/.env"},
        {"ssh", "env", "/.", "/us"},
        {"kit", "a"},  // one short needle
        {"ab"},
        {"", "kit"},
        {},
    };
    for (const auto& needles : needleSets) {
        const NeedleSet set(needles);
        const bool shortNeedle =
            std::any_of(needles.begin(), needles.end(), [](const std::string& needle) { return needle.size() < 3; });
        std::size_t passed = 0;
        std::size_t holding = 0;
        for (const std::string& text : randomTexts(17)) {
            const bool holds = naiveAnyOccurs(needles, text);
            const bool mayHold = set.anyMayOccurIn(text);
            ASSERT_TRUE(mayHold || !holds) << text;
            ASSERT_TRUE(!shortNeedle || mayHold == holds) << text;
            passed += mayHold ? 1 : 0;
            holding += holds ? 1 : 0;
        }
        // A screen that let every text through would hold no error, and no speed either.
        EXPECT_TRUE(needles.empty() || holding >= 1000 || passed < 2 * holding + 300) << needles.front();
    }
}

TEST(NeedleSetTest, KeepsNeedlesSortedOnceAndHandlesTheEmptyNeedle) {
    const NeedleSet set(std::vector<std::string>{"izotope", "arturia", "izotope"});
    EXPECT_EQ(set.needles(), (std::vector<std::string>{"arturia", "izotope"}));
    EXPECT_FALSE(set.equalsDottedNeedle(".ssh"));

    const NeedleSet empty(std::vector<std::string>{""});
    EXPECT_TRUE(empty.anyOccursIn("anything"));
    EXPECT_TRUE(empty.anyMatchesName(""));
    EXPECT_FALSE(empty.anyOccursAsWordIn("anything"));
    EXPECT_FALSE(NeedleSet().anyOccursIn("anything"));

    const NeedleSet dotted(std::vector<std::string>{".aws", ".ssh", "key"});
    EXPECT_TRUE(dotted.equalsDottedNeedle(".ssh"));
    EXPECT_FALSE(dotted.equalsDottedNeedle("key"));
    EXPECT_FALSE(dotted.anyMatchesName("x.ssh"));
    EXPECT_TRUE(dotted.anyOccursIn("x.ssh"));
}

ProtectionRule globRule(std::string id, std::string pattern) {
    return ProtectionRule{.id = std::move(id),
                          .category = ProtectionCategory::credentials,
                          .matcher = {ProtectionMatcher::Glob{std::move(pattern)}},
                          .reason = "Kept."};
}

const std::vector<std::string> globPatterns{
    "*/.env",
    "*/.env.*",
    "*/.claude/*",
    "/Users/a/Library/Group Containers/*openai*",
    "*[Pp]reset*.zip",
    "*\\*x*",
    "a?c",
    "*lyre-to-loom*",
    "swift:*",
    "[/x",
    "*",
    "",
    "*É*",
    "*ab*cd*",
    "*K*",
    // bracket expressions: plain ones stand for one character; others end what is relied on
    "*[]x]reset*",
    "*[!a]reset*",
    "*[^a]reset*",
    "*[[:alpha:]]reset*",
    "*[a-c]/.env",
    "*[\\]]reset*",
    "[x*reset",
    "*[!]reset*",
    "*[]reset*",
    "[é]reset*",
    "*/.env[.-]*",
    "*/.claude/[!x]*",
};

// The literal parts that let most paths be passed over must never hide a match.
TEST(GlobRulesTest, AgreeWithFnmatch) {
    const std::vector<std::string> texts{
        "/Users/a/code/.env",
        "/Users/a/code/.ENV",
        "/x/.env.local",
        "/a/.claude/b",
        "/a/.Claude/B",
        "/Users/a/Library/Group Containers/group.com.OpenAI.chat",
        "My Presets.zip",
        "/p/PRESET.ZIP",
        "a*x",
        "abc",
        "aBc",
        "lyre-to-loom",
        "SWIFT:5",
        "[/x",
        "",
        "/é/",
        "/É/",
        "XXABYYCD",
        "/users/a/library/group containers/openai",
        "/\u212A/",
        "k",
        "xreset",
        "]reset",
        "/x/a/.env",
        "/x/b/.env",
        "[x/reset",
        "[xreset",
        "areset",
        "^reset",
        "\\reset",
        "éreset",
        "!reset",
        "/x/.env-1",
        "/x/.env.",
        "/a/.claude/x",
        "/a/.claude/y",
    };
    for (const auto& pattern : globPatterns) {
        const GlobRules rules({globRule("rule", pattern)});
        for (const auto& text : texts) {
            EXPECT_EQ(rules.firstMatch(text) != nullptr, fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0)
                << pattern << " / " << text;
        }
    }
}

// The paths of a walk of a random tree, depth first: folders named so that the rules' literals
// lie within a folder's name, run from one name into the next, or cross the "/" before a name.
std::vector<std::string> walkedPaths(unsigned seed) {
    const std::vector<std::string> names{
        "a",          "Users",   ".env",       ".ENV.x", ".claude", ".Claude", "Library", "Group Containers",
        "x.openai.y", "Presets", "preset.zip", "é",      "\u212A",  "lyre-to", "-loom",   "env",
        ".",          ".codex",  "areset.zip", "]reset", "b"};
    std::vector<std::string> paths =
        testing::randomWalkPaths(seed, names, {"", "/Users/a", "/Users/a/Library/Group Containers", "/é", "x"});
    paths.insert(paths.end(), {"", "/", "a", "a/", "//", "/Users/a/", "/Users/a/Library/Group Containers/openai"});
    return paths;
}

// Each thread keeps the literals of the last path's folders: across a walk's paths, a second set
// of rules asked in between and paths with no "/", the first match is always fnmatch's.
TEST(GlobRulesTest, AgreeWithFnmatchAlongAWalk) {
    std::vector<ProtectionRule> all;
    for (const std::string& pattern : globPatterns) {
        if (pattern != "*" && pattern != "") all.push_back(globRule(pattern, pattern));
    }
    const GlobRules rules(all);
    const GlobRules other({globRule("env", "*/.env"), globRule("open", "*openai*")});
    const auto expected = [](const std::vector<ProtectionRule>& given, const std::string& text) -> std::string {
        for (const ProtectionRule& rule : given) {
            const auto& pattern = std::get<ProtectionMatcher::Glob>(rule.matcher.value).pattern;
            if (fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0) return rule.id;
        }
        return "";
    };
    const auto found = [](const ProtectionRule* rule) { return rule ? rule->id : std::string(); };
    for (unsigned seed : {3u, 5u, 8u}) {
        for (const std::string& path : walkedPaths(seed)) {
            ASSERT_EQ(found(rules.firstMatch(path)), expected(all, path)) << path;
            if (path.size() % 4 == 0) {
                ASSERT_EQ(found(other.firstMatch(path)), expected(other.rules(), path)) << path;
            }
        }
    }
}

TEST(GlobRulesTest, TheFirstMatchingRuleInOrderWins) {
    const GlobRules rules({globRule("env", "*/.env"), globRule("any", "*"),
                           ProtectionRule{.id = "prefix",
                                          .category = ProtectionCategory::system,
                                          .matcher = {ProtectionMatcher::PathPrefix{"/"}},
                                          .reason = "No."}});
    ASSERT_EQ(rules.rules().size(), 2u);  // only globs are kept
    EXPECT_EQ(rules.firstMatch("/x/.env")->id, "env");
    EXPECT_EQ(rules.firstMatch("/x/y")->id, "any");
    EXPECT_EQ(GlobRules().firstMatch("/x"), nullptr);
}

}  // namespace
}  // namespace qm
