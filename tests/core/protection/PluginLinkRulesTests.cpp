/*
 * Checks how PluginRules::linkBlockers judges the symbolic links inside a plug-in bundle. It takes
 * the links with their targets, the list of entries the bundle holds and the bundle's path, and
 * returns one match for each link that blocks. A link passes when following it, through other
 * links if need be, ends at a listed entry or the bundle itself; otherwise its match tells a
 * target that leads elsewhere from one that could not be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protection/PluginLinkRules.h"

namespace qm {
namespace {

constexpr const char* synthBundle = "/Library/Audio/Plug-Ins/VST3/Synth.vst3";

// Paths are relative to the bundle and include folders and the links themselves. A target counts
// as present only if its resolved path is in this list, so no files on disk are needed.
const std::vector<std::string> synthEntries{"Contents",
                                            "Contents/Info.plist",
                                            "Contents/MacOS",
                                            "Contents/MacOS/Synth",
                                            "Contents/Resources",
                                            "Contents/Resources/skin.png",
                                            "Contents/Resources/Current",
                                            "Contents/Resources/Chain",
                                            "Contents/Resources/Loop",
                                            "Contents/Resources/Other",
                                            "Contents/Link"};

struct LinkCase {
    const char* name;
    // No value stands for a link whose target could not be read, which is reported differently
    // from an empty target.
    std::optional<std::string> target;
    const char* blockedBy;  // the rule text's key, or nullptr when the link keeps nothing
};

// Shown by name in test listings.
void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }

class LinkTargets : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTargets, AreJudgedByWhereTheyLead) {
    // Relative targets start from the link's own folder, here Contents: "MacOS/Synth" means
    // Contents/MacOS/Synth, ".." is the bundle itself, and "../../Other.vst3" leaves it.
    const PluginRules::LinkTargets links{{"Contents/Link", GetParam().target}};
    const auto matches = PluginRules::linkBlockers(links, synthEntries, synthBundle);
    if (GetParam().blockedBy == nullptr) {
        EXPECT_TRUE(matches.empty());
        return;
    }
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].path, std::string(synthBundle) + "/Contents/Link");
    EXPECT_EQ(matches[0].ruleID, "PC-link");
    EXPECT_EQ(matches[0].reason.key, GetParam().blockedBy);
}

constexpr const char* external = "plugins.rules.link.external";

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkTargets,
    ::testing::Values(LinkCase{"Sibling", "MacOS/Synth", nullptr},
                      LinkCase{"DotsAndEmptyPieces", "./MacOS//Synth/", nullptr},
                      LinkCase{"UpAndDown", "../Contents/Info.plist", nullptr}, LinkCase{"BundleItself", "..", nullptr},
                      LinkCase{"Unreadable", std::nullopt, "plugins.rules.link.unreadable"},
                      LinkCase{"Empty", "", external}, LinkCase{"Absolute", "/Library/Audio", external},
                      LinkCase{"AbsoluteIntoTheBundle", "/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents", external},
                      LinkCase{"ClimbsOut", "../../Other.vst3", external}, LinkCase{"Missing", "MacOS/Gone", external},
                      LinkCase{"CaseDiffers", "macos/synth", external}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(PluginLinkBlockers, FollowLinksThroughTheBundle) {
    // Chain is followed in two steps: Current leads to Contents/MacOS, and "Synth" below that is a
    // listed entry, so neither link blocks.
    const PluginRules::LinkTargets links{
        {"Contents/Resources/Current", "../MacOS"},     // resolves
        {"Contents/Resources/Chain", "Current/Synth"},  // through Current: resolves
        {"Contents/Resources/Other", "Broken/x"},       // leads nowhere
        {"Contents/Resources/Loop", "Loop"},            // a loop: more than 32 hops
        {"Contents/Link", "Resources/Unread"},          // through a link that could not be read
        {"Contents/Resources/Unread", std::nullopt}};
    // Unread is added to the entries, so that its result comes from the missing target and not
    // from a path the bundle lacks.
    std::vector<std::string> withUnread = synthEntries;
    withUnread.push_back("Contents/Resources/Unread");
    const auto matches = PluginRules::linkBlockers(links, withUnread, synthBundle);
    std::vector<std::string> paths;
    std::vector<std::string> keys;
    for (const auto& match : matches) {
        paths.push_back(match.path.substr(std::string(synthBundle).size() + 1));
        keys.push_back(match.reason.key);
    }
    // In canonical order of the links' paths.
    EXPECT_EQ(paths, (std::vector<std::string>{"Contents/Link", "Contents/Resources/Loop", "Contents/Resources/Other",
                                               "Contents/Resources/Unread"}));
    EXPECT_EQ(keys, (std::vector<std::string>{external, external, external, "plugins.rules.link.unreadable"}));
}

TEST(PluginLinkBlockers, NoLinksKeepNothing) {
    EXPECT_TRUE(PluginRules::linkBlockers({}, synthEntries, synthBundle).empty());
}

}  // namespace
}  // namespace qm
