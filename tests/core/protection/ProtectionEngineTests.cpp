/*
 * Exercises ProtectionEngine, which compiles a profile and an Always keep list into rule lists and
 * decides whether a path or Docker resource is protected, and by which rules. A path is
 * normalised, then matched in a fixed order: Always keep entries, path rules, extension rules,
 * name rules. Matched IDs and reasons follow that order, while categories are sorted by name. Some
 * tests compare decisions with literals; others compare the engine's lookups with fnmatch or with
 * eachRuleInTurn, a plain matcher over the same compiled lists. The rest cover allowances for
 * plug-in bundles, protected paths below a folder, replaced Always keep lists and word search.
 */
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/fs/ProtectionPaths.h"
#include "core/protection/ProtectionEngine.h"
#include "tests/core/protection/ProtectionTestSupport.h"

namespace qm {
namespace {

using testing::alwaysKeep;
using testing::englishReasons;
using testing::musicEngine;

struct DecisionRow {
    std::string path;
    // Rule IDs in the order the engine reports them, with the reasons below in the same order, so
    // swapping two rules of the profile can break a row that matches both.
    std::vector<std::string> ids;
    std::vector<std::string> reasons;
};

// One row per rule family of the built-in profile, for the home folder /Users/a.
TEST(ProtectionEngineTest, EvaluatesPathsAgainstEveryRuleFamily) {
    const std::vector<DecisionRow> rows{
        {"/Users/a/Desktop/take.wav", {"MP-audio-ext"}, {"Audio recording, sample or stem."}},
        {"/Users/a/Desktop/piano.nki", {"MP-library-ext"}, {"Sound library or instrument content."}},
        {"/Users/a/Desktop/lead.fxp", {"MP-preset-ext"}, {"Preset, patch or MIDI file."}},
        {"/Users/a/Desktop/mix.cpr",
         {"MP-preset-ext", "MP-project-ext"},
         {"Preset, patch or MIDI file.", "DAW project or session."}},
        {"/Users/a/Desktop/Lead.vst3", {"MP-plugin-ext"}, {"Audio plug-in bundle required by installed audio tools."}},
        {"/Users/a/Desktop/Arturia",
         {"MP-folder-names"},
         {"Folder belongs to a music production tool, vendor or library."}},
        {"/Users/a/Music", {"MP-home:Music"}, {"Music production content folder (Music)."}},
        {"/Library/Audio/Plug-Ins/x",
         {"MP-system:/Library/Audio"},
         {"Installed instrument, sample or plug-in content (/Library/Audio)."}},
        {"/Users/a/Desktop/clip.MOV", {"VID-ext"}, {"Original video media."}},
        {"/Users/a/Desktop/title.moti", {"VID-motion-ext"}, {"Motion template."}},
        {"/Users/a/Movies/Motion Templates/x", {"VID-motion-templates2"}, {"Motion templates folder."}},
        {"/Users/a/Library/Application Support/MobileSync/Backup/1", {"BK-mobilesync"}, {"Real iPhone/iPad backups."}},
        {"/Users/a/.ssh/id_ed25519",
         {"CR-home:.ssh", "CR-names"},
         {"Credentials, keys or licenses (.ssh).", "Credential or recovery material."}},
        {"/Users/a/Desktop/server.pem", {"CR-ext"}, {"Credential, key, certificate or license file."}},
        {"/Users/a/Desktop/Recovery Codes.txt", {"CR-names"}, {"Credential or recovery material."}},
        {"/Users/a/Desktop/인증서", {"CR-names"}, {"Credential or recovery material."}},
        {"/Users/a/code/app/.env", {"CR-env"}, {"Environment file that may contain secrets."}},
        {"/Users/a/code/app/.env.local", {"CR-env2"}, {"Environment file that may contain secrets."}},
        {"/Users/a/.claude/settings.json",
         {"AI-home:.claude", "AI-project-claude2"},
         {"AI assistant data, history, runtime or cache (.claude).", "Project-level Claude data."}},
        {"/Users/a/Library/Group Containers/group.com.openai.chat", {"AI-group-openai"}, {"ChatGPT shared container."}},
        {"/Users/a/code/app/.codex", {"AI-project-codex-dir"}, {"Project-level Codex configuration."}},
        {"/Users/a/code/Lyre-To-Loom/README.md", {"DEV-lyre-to-loom-names"}, {"Lyre-to-Loom builder resources."}},
        {"/Users/a/Downloads/UPDD/upddui.dmg",
         {"FILE-updd-2", "FILE-updd-dir"},
         {"Explicitly preserved: UPDD UI installer.", "Explicitly preserved: UPDD installers folder."}},
        {"/Volumes/Disk/.Spotlight-V100/Store",
         {"SYS-.Spotlight-V100"},
         {"macOS system data store (.Spotlight-V100)."}},
        {"/private/var/vm/sleepimage", {"SYS-vm"}, {"Swap and sleep image."}},
        {"/System/Library/Kernels", {"SYS-system"}, {"macOS system volume."}},
        {"/Users/a/Library/Containers/com.docker.docker/Data/Docker.raw",
         {"SYS-docker-raw"},
         {"Docker virtual disk; manage through Docker, never delete directly."}},
        {"/Users/a/Desktop/notes.txt", {}, {}},
        {"/Users/a/Musicians", {}, {}},
    };
    const ProtectionEngine engine = musicEngine();
    for (const DecisionRow& row : rows) {
        SCOPED_TRACE(row.path);
        const ProtectionDecision decision = engine.evaluate(row.path);
        // A row without IDs stands for an unprotected path, such as "/Users/a/Musicians", which
        // merely begins like the kept folder "/Users/a/Music".
        EXPECT_EQ(decision.isProtected, !row.ids.empty());
        EXPECT_EQ(decision.matchedRuleIDs, row.ids);
        EXPECT_EQ(englishReasons(decision), row.reasons);
    }
}

TEST(ProtectionEngineTest, AnAlwaysKeepEntryProtectsItsWholeSubtreeAndOnlyIt) {
    const ProtectionEngine engine = musicEngine({alwaysKeep("/Users/a/Documents/Taxes")});
    // alwaysKeep gives this fixed UUID unless the caller passes another, and the engine's rule ID
    // is "user:" followed by it.
    const std::string id = "user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F";
    for (const char* path :
         {"/Users/a/Documents/Taxes", "/Users/a/Documents/Taxes/2023/return.txt", "/Users/a/Documents/Taxes/"}) {
        const ProtectionDecision decision = engine.evaluate(path);
        EXPECT_EQ(decision.matchedRuleIDs, std::vector<std::string>{id}) << path;
        EXPECT_EQ(decision.categories, std::vector<ProtectionCategory>{ProtectionCategory::userExclusion}) << path;
        ASSERT_EQ(decision.reasons.size(), 1u);
        EXPECT_EQ(decision.reasons[0].key, "core.protection.alwaysKeep.chosen.reason");
        EXPECT_EQ(decision.reasons[0].english, "You chose to always keep this item.");
    }
    // "Taxes2" shares the text of the entry but not the folder boundary, and "Documents" lies
    // above it; neither a longer name nor a parent is covered.
    for (const char* path : {"/Users/a/Documents/Taxes2", "/Users/a/Documents/Tax", "/Users/a/Documents"}) {
        EXPECT_FALSE(engine.evaluate(path).isProtected) << path;
    }
}

TEST(ProtectionEngineTest, AlwaysKeepComesFirstAndCategoriesSortByRawName) {
    const ProtectionEngine engine = musicEngine({alwaysKeep("/Users/a/Music", "My songs")});
    EXPECT_FALSE(engine.evaluate("/Users/a/Musicians").isProtected);

    const ProtectionDecision decision = engine.evaluate("/Users/a/Music/x.wav");
    // The profile's order puts MP-audio-ext before MP-home:Music, yet the decision lists it last,
    // because path rules are matched before extension rules.
    EXPECT_EQ(decision.matchedRuleIDs,
              (std::vector<std::string>{"user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F", "MP-home:Music", "MP-audio-ext"}));
    EXPECT_EQ(englishReasons(decision),
              (std::vector<std::string>{"Always keep: My songs", "Music production content folder (Music).",
                                        "Audio recording, sample or stem."}));
    EXPECT_EQ(decision.reasons[0].key, "core.protection.alwaysKeep.withNote.reason");
    // Three rules matched but two categories remain, since rules of the same category are listed
    // once.
    EXPECT_EQ(decision.categories, (std::vector<ProtectionCategory>{ProtectionCategory::musicProduction,
                                                                    ProtectionCategory::userExclusion}));

    // Matched in the order system, credentials; listed as credentials, system.
    const ProtectionDecision mixed = musicEngine().evaluate("/System/Keys/server.pem");
    EXPECT_EQ(mixed.matchedRuleIDs, (std::vector<std::string>{"SYS-system", "CR-ext"}));
    EXPECT_EQ(mixed.categories,
              (std::vector<ProtectionCategory>{ProtectionCategory::credentials, ProtectionCategory::system}));
}

TEST(ProtectionEngineTest, AlwaysKeepOutlivesEveryProfileRuleSwitchedOff) {
    ProtectionProfile profile = MusicProductionProfile::profile(testing::testHome);
    // Switching the rules off in a copy of the profile comes before building the engine, because
    // the engine sorts out disabled rules when it compiles.
    for (auto& rule : profile.rules) rule.isEnabled = false;
    const ProtectionEngine bare(profile, {}, testing::testHome);
    for (const char* path : {"/System/Library", "/Users/a/Music/x.wav", "/Users/a/.ssh"}) {
        EXPECT_EQ(bare.evaluate(path), ProtectionDecision::unprotected) << path;
    }
    // Disabled rules are absent from the compiled lists, while profile() still hands back all of
    // them with their switches as given.
    EXPECT_TRUE(bare.pathRules().empty());
    EXPECT_EQ(bare.profile(), profile);

    const ProtectionEngine kept(profile, {alwaysKeep("/Users/a/Music")}, testing::testHome);
    EXPECT_TRUE(kept.evaluate("/Users/a/Music/x.wav").isProtected);
    // Without the profile's rules a ".mov" in another folder is no longer protected, so the entry
    // has not brought any of them back.
    EXPECT_FALSE(kept.evaluate("/Users/a/Movies/x.mov").isProtected);
}

TEST(ProtectionEngineTest, CompilesEnabledRulesByMatcher) {
    const ProtectionEngine engine = musicEngine({alwaysKeep("/Users/a/x"), alwaysKeep("relative/../y")});
    // The terms count the groups in profile order: 25 MP-home, 16 MP-system, 3 video and backup,
    // 18 CR-home, 2 environment, 22 AI-home, 6 further assistant, 3 explicit file and 2 system
    // rules, 97 in all. With 8 extension, 7 name and 2 Docker rules that makes 114, the profile's
    // 115 less the disabled MP-archive-hints.
    EXPECT_EQ(engine.pathRules().size(), 25u + 16u + 3u + 18u + 2u + 22u + 6u + 3u + 2u);
    EXPECT_EQ(engine.extensionRules().size(), 8u);
    EXPECT_EQ(engine.nameRules().size(), 7u);
    EXPECT_EQ(engine.dockerRules().size(), 2u);
    // Both entries carry the same default ID and are still kept as two rules; IDs are only merged
    // when a decision lists its matches.
    ASSERT_EQ(engine.exclusionRules().size(), 2u);
    const ProtectionRule& rule = engine.exclusionRules()[1];
    EXPECT_TRUE(rule.isUserDefined);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.context, RuleContext::everywhere);
    // A path that normalisation refuses is kept as stored.
    EXPECT_EQ(rule.matcher, ProtectionMatcher{ProtectionMatcher::PathPrefix{"relative/../y"}});
    EXPECT_EQ(engine.home(), "/Users/a");
}

TEST(ProtectionEngineTest, FoldsTheDataVolumeAndNormalisesQueries) {
    const ProtectionEngine engine = musicEngine();
    // "/System/Volumes/Data" is cut from the front before matching, or this path would be caught
    // by the rule for /System instead of the one for Music.
    EXPECT_EQ(engine.evaluate("/System/Volumes/Data/Users/a/Music/x"), engine.evaluate("/Users/a/Music/x"));
    // Doubled slashes, "." pieces and a trailing slash disappear before matching, so these
    // spellings of a path do not change its decision.
    EXPECT_EQ(engine.evaluate("//Users/a/./Music//x/"), engine.evaluate("/Users/a/Music/x"));
    // "/System/Volumes/Data" itself is "/", which no rule of the profile covers.
    EXPECT_FALSE(engine.evaluate("/System/Volumes/Data").isProtected);
    EXPECT_TRUE(engine.evaluate("/System/Volumes/Database").isProtected);  // an ordinary path below /System
    // A rule for "/" covers every path, "/System/Volumes/Data" included.
    const ProtectionEngine everything(ProtectionProfile{}, {alwaysKeep("/")}, testing::testHome);
    // Even "relative", which has no leading slash, counts as covered by a rule for "/", so the
    // root entry protects it too.
    for (const char* path : {"/", "/System/Volumes/Data", "/Users/a/x", "relative"}) {
        EXPECT_TRUE(everything.evaluate(path).isProtected) << path;
    }
}

TEST(ProtectionEngineTest, NameAndExtensionMatching) {
    const ProtectionEngine engine = musicEngine();
    // A needle found in two components is listed once.
    EXPECT_EQ(engine.evaluate("/Users/a/Kontakt/Kontakt Backup").matchedRuleIDs,
              std::vector<std::string>{"MP-folder-names"});
    // The extension is lower-cased before the lookup, so "WAV" finds "wav". The file's own name is
    // searched as a component too, which adds the name rule after the extension rule.
    EXPECT_EQ(engine.evaluate("/Users/a/Desktop/Samples.WAV").matchedRuleIDs,
              (std::vector<std::string>{"MP-audio-ext", "MP-folder-names"}));
    // Components are searched for needles as plain text after lower-casing, whatever the rule's
    // context: "presets" inside "MyPresets".
    EXPECT_EQ(engine.evaluate("/Users/a/MyPresets").matchedRuleIDs, std::vector<std::string>{"MP-folder-names"});
    // A leading dot starts no extension.
    EXPECT_FALSE(engine.evaluate("/Users/a/code/.wav").isProtected);
}

TEST(ProtectionEngineTest, GlobsFoldCaseAndLetStarsCrossFolders) {
    // The second pattern has a bracket that is not closed. It must match nothing among these paths
    // and must not disturb the rule before it.
    const ProtectionProfile profile{"Test",
                                    {ProtectionRule{.id = "backups",
                                                    .category = ProtectionCategory::deviceBackups,
                                                    .matcher = {ProtectionMatcher::Glob{"*/Backups/*"}},
                                                    .reason = "Backups."},
                                     ProtectionRule{.id = "broken",
                                                    .category = ProtectionCategory::system,
                                                    .matcher = {ProtectionMatcher::Glob{"[/x"}},
                                                    .reason = "Broken."}}};
    const ProtectionEngine engine(profile, {}, testing::testHome);
    EXPECT_TRUE(engine.evaluate("/Users/a/Library/Backups/x").isProtected);
    EXPECT_TRUE(engine.evaluate("/users/a/library/backups/x").isProtected);
    EXPECT_TRUE(engine.evaluate("/USERS/A/LIBRARY/BACKUPS/X/Y/Z").isProtected);
    // The pattern asks for a slash after "Backups", so the folder itself stays unprotected and
    // only what lies in it matches.
    EXPECT_FALSE(engine.evaluate("/Users/a/Library/Backups").isProtected);
    EXPECT_FALSE(engine.evaluate("/x").isProtected);
}

// Decisions skip a glob whose literal part the path lacks; every glob rule of the profile must
// still be matched exactly where fnmatch matches it.
TEST(ProtectionEngineTest, GlobRulesMatchWhereFnmatchDoes) {
    const ProtectionEngine engine = musicEngine();
    // The paths include mixed case, a path on the data volume and characters beyond ASCII. The
    // Kelvin sign U+212A takes three bytes in UTF-8 and its lower-case "k" one, so a search that
    // assumes equal lengths before and after lower-casing would slip here.
    const std::vector<std::string> paths{
        "/Users/a/code/.env",
        "/Users/a/code/.ENV",
        "/Users/a/code/.env.local",
        "/Users/a/x/.claude",
        "/Users/a/x/.Claude/state",
        "/Users/a/x/.CODEX/a",
        "/Users/a/Library/Group Containers/group.com.OpenAI.chat",
        "/Users/a/Library/Group Containers/x.anthropic.y",
        "/Users/a/Desktop/My Presets.zip",
        "/Users/a/Desktop/PRESET.ZIP",
        "/Users/a/Desktop/Résumé.env",
        "/Users/a/Desktop/\u212Aey/.env",
        "/Users/a/Library/Caches/source1/item1",
        "/System/Volumes/Data/Users/a/x/.env",
        "/Users/a//x/./.claude",
    };
    for (const auto& path : paths) {
        const auto matched = engine.evaluate(path).matchedRuleIDs;
        // fnmatch has to see the normalised text the engine sees. Given a raw data volume path, a
        // glob anchored at /Users/a would not match although the engine's does.
        const std::string comparable = comparablePath(path);
        for (const auto& rule : engine.pathRules()) {
            const auto* glob = std::get_if<ProtectionMatcher::Glob>(&rule.matcher.value);
            if (!glob) continue;
            const bool expected = fnmatch(glob->pattern.c_str(), comparable.c_str(), FNM_CASEFOLD) == 0;
            EXPECT_EQ(std::find(matched.begin(), matched.end(), rule.id) != matched.end(), expected)
                << rule.id << " / " << path;
        }
    }
}

// The rules of each list tried one after the other, in list order, as the engine once matched
// them: what its lookups by target length and its one search for every name rule must agree with.
std::vector<std::string> eachRuleInTurn(const ProtectionEngine& engine, const std::string& path) {
    // Query and targets both pass through comparablePath, so a target stored with a trailing
    // slash, such as "/Users/a/Music/Keep/", still compares equal to the cleaned query.
    const std::string comparable = comparablePath(path);
    std::vector<std::string> ids;
    const auto add = [&ids](const ProtectionRule& rule) {
        // The first match fixes an ID's place in the result and later ones are dropped; a linear
        // search keeps that order, which a sorted set would lose.
        if (std::find(ids.begin(), ids.end(), rule.id) == ids.end()) ids.push_back(rule.id);
    };
    // Always keep entries come before path rules because decisions list them first, whatever the
    // order of the profile.
    for (const auto* list : {&engine.exclusionRules(), &engine.pathRules()}) {
        for (const ProtectionRule& rule : *list) {
            const bool matches = std::visit(
                [&]<class Matcher>(const Matcher& matcher) {
                    if constexpr (std::is_same_v<Matcher, ProtectionMatcher::PathPrefix>) {
                        // liesInside also holds for the folder itself, and it respects component
                        // borders, so "/Users/a/Musicians" is not inside "/Users/a/Music".
                        return liesInside(comparable, comparablePath(matcher.path));
                    } else if constexpr (std::is_same_v<Matcher, ProtectionMatcher::ExactPath>) {
                        return comparable == comparablePath(matcher.path);
                    } else if constexpr (std::is_same_v<Matcher, ProtectionMatcher::Glob>) {
                        return fnmatch(matcher.pattern.c_str(), comparable.c_str(), FNM_CASEFOLD) == 0;
                    } else {
                        // The other matcher kinds are compiled into lists of their own; the branch
                        // is there because std::visit needs a result for each alternative.
                        return false;
                    }
                },
                rule.matcher.value);
            if (matches) add(rule);
        }
    }
    // Only the last component can supply the extension, so "/Users/a/take.wav/readme" has none.
    // Names without one give an empty text, which is excluded below.
    const std::string extension = lowercased(nameExtension(lastPathComponent(comparable)));
    for (const ProtectionRule& rule : engine.extensionRules()) {
        if (!extension.empty() &&
            std::get<ProtectionMatcher::FileExtension>(rule.matcher.value).extensions.contains(extension)) {
            add(rule);
        }
    }
    // Walks the components between slashes. For "/Users/a", 8 bytes long, start takes the values
    // 0, 1 and 7, and then 9 ends the loop; the first component is empty and matches nothing. A
    // missing slash gives npos, which min turns into the length.
    for (std::size_t start = 0; start <= comparable.size();) {
        const std::size_t end = std::min(comparable.find('/', start), comparable.size());
        const std::string component = lowercased(comparable.substr(start, end - start));
        // Components are the outer loop and rules the inner one, so a rule hit by an early folder
        // is listed before a rule hit by a later one, whatever their order in the profile.
        // Exchanging the loops would change the expected order.
        for (const ProtectionRule& rule : engine.nameRules()) {
            const auto& fragments = std::get<ProtectionMatcher::NameContains>(rule.matcher.value).fragments;
            if (!component.empty() && std::any_of(fragments.begin(), fragments.end(), [&](const std::string& fragment) {
                    return component.find(fragment) != std::string::npos;
                })) {
                add(rule);
            }
        }
        start = end + 1;
    }
    return ids;
}

TEST(ProtectionEngineTest, DecisionsListTheRulesOfTryingEachInTurn) {
    const auto keep = [](const char* path, char digit) {
        // Each entry gets its own last digit, because a decision lists an ID once and entries
        // sharing the default ID could not be told apart.
        return alwaysKeep(path, std::nullopt, (std::string("0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5") + digit).c_str());
    };
    const ProtectionEngine engine = musicEngine(
        {keep("/Users/a/Keep", '1'), keep("/Users/a/Music/Keep/", '2'), keep("/", '3'), keep("relative/../y", '4')});
    // This second engine has no entry for "/", so it also covers decisions where no Always keep
    // entry matches.
    const ProtectionEngine withoutRoot = musicEngine({keep("/Users/a/Music/Keep", '5'), keep("/Users/a/Keep", '6')});
    std::vector<std::string> paths{"",
                                   "/",
                                   "//",
                                   "relative",
                                   "relative/../y",
                                   "relative/../y/z",
                                   "/Users",
                                   "/Users/a",
                                   "/Users/a/",
                                   "/System/Volumes/Data",
                                   "/System/Volumes/Data/Users/a/Music/x",
                                   "/Users/a/Desktop/Kontakt/Drum Kit/take.WAV",
                                   "/Users/a/.ssh/id",
                                   "/x/.env",
                                   "/Users/a/Library/Caches/source1/item1",
                                   "/Users/a/code/.claude/a/.codex/b"};
    for (const auto* list : {&engine.pathRules(), &engine.exclusionRules()}) {
        for (const ProtectionRule& rule : *list) {
            std::string target;
            if (const auto* prefix = std::get_if<ProtectionMatcher::PathPrefix>(&rule.matcher.value)) {
                target = prefix->path;
            } else if (const auto* exact = std::get_if<ProtectionMatcher::ExactPath>(&rule.matcher.value)) {
                target = exact->path;
            }
            if (target.empty()) continue;
            // Variants around the target: for "/Users/a/Music" they include "/Users/a/Musicx" and
            // "/Users/a/Musi", which must miss this rule, and "/Users/a/Music/x/.env", which adds
            // a glob match to the prefix match.
            for (const std::string& path : {target, target + "/", target + "x", target + "/x", target + "/x/.env",
                                            target.substr(0, target.size() - 1), "/System/Volumes/Data" + target}) {
                paths.push_back(path);
            }
        }
    }
    for (const ProtectionRule& rule : engine.nameRules()) {
        for (const std::string& fragment : std::get<ProtectionMatcher::NameContains>(rule.matcher.value).fragments) {
            paths.push_back("/Users/a/x" + fragment + "y/z");
            // Dropping the first byte gives a near miss. For "인증서" it cuts a character in two, so
            // both matchers also meet text that is not valid UTF-8. A fragment must not be empty,
            // since substr(1) would throw.
            paths.push_back("/Users/a/" + fragment.substr(1));
        }
    }
    for (const std::string& path : paths) {
        EXPECT_EQ(engine.evaluate(path).matchedRuleIDs, eachRuleInTurn(engine, path)) << path;
        EXPECT_EQ(withoutRoot.evaluate(path).matchedRuleIDs, eachRuleInTurn(withoutRoot, path)) << path;
    }
}

TEST(ProtectionEngineTest, AllowanceLiftsABundlesOwnFolderExtensionAndVendorRules) {
    const std::string bundle = "/Users/a/Library/Audio/Plug-Ins/VST3/Arturia/Pigments.vst3";
    const ProtectionEngine engine =
        musicEngine({alwaysKeep("/Users/a/Library/Audio/Plug-Ins/VST3/Arturia/Pigments.vst3")});
    // Each group of fields lifts one kind of rule: path rules that hold the folder, extension
    // rules for the bundle's own extension, and name rules from a given component on. Components
    // count from zero: Users is 0, VST3 is 5, Arturia 6 and Pigments.vst3 7.
    const ProtectionAllowance allowance{
        .folderRuleIDs = {"MP-home:Library/Audio"},
        .folder = "/Users/a/Library/Audio/Plug-Ins/VST3",
        .extensionRuleIDs = {"MP-plugin-ext"},
        .bundleExtension = "vst3",
        .nameRuleIDs = {"MP-folder-names"},
        .nameRulesFromComponent = 6,  // "Arturia", the vendor folder
    };
    // Without the Always keep entry everything the bundle's location gives it is lifted.
    EXPECT_EQ(musicEngine().decisionWithAllowance(bundle, allowance), ProtectionDecision::unprotected);
    EXPECT_EQ(musicEngine().evaluate(bundle).matchedRuleIDs,
              (std::vector<std::string>{"MP-home:Library/Audio", "MP-plugin-ext", "MP-folder-names"}));
    // An Always keep entry is never lifted.
    EXPECT_EQ(engine.decisionWithAllowance(bundle, allowance).matchedRuleIDs,
              std::vector<std::string>{"user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F"});

    // A name rule still protects through a component before the lifted ones.
    ProtectionAllowance fromVendor = allowance;
    // Starting at 7 lifts name matches in "Pigments.vst3" only; "Arturia" at 6 still triggers
    // MP-folder-names.
    fromVendor.nameRulesFromComponent = 7;
    EXPECT_EQ(musicEngine().decisionWithAllowance(bundle, fromVendor).matchedRuleIDs,
              std::vector<std::string>{"MP-folder-names"});
    // Another extension is not lifted.
    EXPECT_EQ(musicEngine().decisionWithAllowance(bundle + "/Contents/x.wav", allowance).matchedRuleIDs,
              std::vector<std::string>{"MP-audio-ext"});
}

TEST(ProtectionEngineTest, AllowanceLiftsOnlyPathPrefixRulesThatHoldTheFolder) {
    const auto rule = [](std::string id, ProtectionMatcher matcher) {
        return ProtectionRule{.id = std::move(id),
                              .category = ProtectionCategory::audioPlugins,
                              .matcher = std::move(matcher),
                              .reason = "Kept."};
    };
    const std::string bundle = "/Users/a/Library/Audio/Plug-Ins/VST3/Foo.vst3";
    const ProtectionProfile profile{
        "Test",
        {rule("audio", {ProtectionMatcher::PathPrefix{"/Users/a/Library/Audio"}}),
         rule("exact", {ProtectionMatcher::ExactPath{bundle}}), rule("glob", {ProtectionMatcher::Glob{"*.vst3"}}),
         rule("below", {ProtectionMatcher::PathPrefix{"/Users/a/Library/Audio/Plug-Ins/VST3/Foo.vst3"}}),
         rule("root", {ProtectionMatcher::PathPrefix{"/"}}),
         rule("folder", {ProtectionMatcher::PathPrefix{"/System/Volumes/Data/Users/a/Library/Audio/Plug-Ins/VST3/"}})}};
    const ProtectionEngine engine(profile, {}, testing::testHome);
    // All six IDs are named, but only "audio", "root" and "folder" are prefixes that hold the
    // folder. "exact" and "glob" are other kinds of matcher, and "below" starts deeper than the
    // folder. "folder" counts although its target has a data volume prefix and a trailing slash,
    // which normalising removes.
    const ProtectionAllowance allowance{.folderRuleIDs = {"audio", "exact", "glob", "below", "root", "folder"},
                                        .folder = "/Users/a/Library/Audio/Plug-Ins/VST3"};
    EXPECT_EQ(engine.decisionWithAllowance(bundle, allowance).matchedRuleIDs,
              (std::vector<std::string>{"exact", "glob", "below"}));
    // Rules not named in the allowance stay.
    EXPECT_EQ(engine.decisionWithAllowance(bundle, ProtectionAllowance{.folder = allowance.folder}).matchedRuleIDs,
              (std::vector<std::string>{"audio", "exact", "glob", "below", "root", "folder"}));
}

TEST(ProtectionEngineTest, ProtectedPathsInsideAFolder) {
    // The second entry needs an ID of its own so that the test can see which of the two was
    // returned.
    const ProtectionEngine engine =
        musicEngine({alwaysKeep("/Users/a/Music/Projects"),
                     alwaysKeep("/Users/a/Music", std::nullopt, "11111111-2222-3333-4444-555555555555")});
    const auto ids = [&](std::string_view folder) {
        std::vector<std::string> result;
        for (const auto& rule : engine.protectedPathsInside(folder)) result.push_back(rule.id);
        return result;
    };
    // The entry for the folder itself is not inside it; the one below is.
    EXPECT_EQ(ids("/Users/a/Music"), std::vector<std::string>{"user:0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F"});
    EXPECT_EQ(ids("/System/Volumes/Data/Users/a/Music/"), ids("/Users/a/Music"));
    EXPECT_EQ(ids("/Users/a/Downloads"),
              (std::vector<std::string>{"CR-home:Downloads/License", "CR-home:Downloads/Licenses", "FILE-updd-1",
                                        "FILE-updd-2", "FILE-updd-dir"}));
    EXPECT_TRUE(ids("/Users/a/Desktop").empty());
    EXPECT_TRUE(ids("relative/path").empty());
    EXPECT_TRUE(ids("/Users/a/../b").empty());
    // Globs are never returned; from "/" every path-prefix and exact-path target but "/" itself.
    const auto everything = ids("/");
    // The sum is 91: 2 Always keep entries and 89 path rules. Those are the 97 compiled path rules
    // without the 8 globs, 2 for environment files and 6 for assistant data.
    EXPECT_EQ(everything.size(), 2u + 25u + 16u + 2u + 1u + 18u + 22u + 3u + 2u);
    EXPECT_EQ(std::count(everything.begin(), everything.end(), "CR-env"), 0);

    const ProtectionEngine rooted(ProtectionProfile{}, {alwaysKeep("/")}, testing::testHome);
    // "/" does not lie inside itself, so a rule for it is left out here although it protects every
    // path.
    EXPECT_TRUE(rooted.protectedPathsInside("/").empty());

    // protectsInside answers whether the list would hold anything, for the folders above and
    // for names that sort right beside a target's folder.
    const std::string_view folders[] = {"/Users/a/Music",
                                        "/System/Volumes/Data/Users/a/Music/",
                                        "/Users/a/Downloads",
                                        "/Users/a/Desktop",
                                        "relative/path",
                                        "/Users/a/../b",
                                        "/",
                                        "/Users/a/Download",
                                        "/Users/a/Downloads/UPDD",
                                        "/Users/a/Downloads/UPDD/upddui.dmg",
                                        "/Users/a/Mus",
                                        "/Users/a/Music/Projects",
                                        "/Users",
                                        "/Users/a/Library/Application Support"};
    for (const std::string_view folder : folders) {
        // The short answer has to agree with the list for near names as well: "/Users/a/Download"
        // is not a parent of "/Users/a/Downloads/UPDD", although the text begins alike.
        EXPECT_EQ(engine.protectsInside(folder), !ids(folder).empty()) << folder;
    }
    EXPECT_FALSE(rooted.protectsInside("/"));
}

// Another Always keep list over the same compiled profile answers as an engine compiled with
// that list, and leaves the engine it came from as it was.
TEST(ProtectionEngineTest, AnotherAlwaysKeepListOverTheSameProfile) {
    const ProtectionEngine first = musicEngine({alwaysKeep("/Users/a/Music/Projects")});
    const auto second = alwaysKeep("/Users/a/Desktop/keep", "mine", "11111111-2222-3333-4444-555555555555");
    // Only the Always keep part is replaced, so fresh, compiled from scratch with the same list,
    // has to give equal answers in everything compared below.
    const ProtectionEngine over = first.withExclusions({second});
    const ProtectionEngine fresh = musicEngine({second});
    const auto ids = [](const ProtectionEngine& engine, std::string_view folder) {
        std::vector<std::string> result;
        for (const auto& rule : engine.protectedPathsInside(folder)) result.push_back(rule.id);
        return result;
    };
    for (const std::string_view path : {"/Users/a/Music/Projects/x", "/Users/a/Desktop/keep/y", "/Users/a/Desktop",
                                        "/Users/a/Music", "/Users/a/Downloads", "/", "/Users/a/Desktop/keeps"}) {
        EXPECT_EQ(over.evaluate(path), fresh.evaluate(path)) << path;
        EXPECT_EQ(ids(over, path), ids(fresh, path)) << path;
        EXPECT_EQ(over.protectsInside(path), fresh.protectsInside(path)) << path;
    }
    EXPECT_EQ(over.exclusions(), fresh.exclusions());
    EXPECT_EQ(over.exclusionRules(), fresh.exclusionRules());
    // The first engine still knows its old entry and nothing of the new one; a shared list changed
    // in place would break one of these two.
    EXPECT_TRUE(first.evaluate("/Users/a/Music/Projects/x").isProtected);
    EXPECT_FALSE(first.evaluate("/Users/a/Desktop/keep/y").isProtected);
    EXPECT_TRUE(over.protectsInside("/Users/a/Desktop"));
    // No rule of the profile lies below Desktop, so the answer above came from the new entry
    // alone.
    EXPECT_FALSE(musicEngine().withExclusions({}).protectsInside("/Users/a/Desktop"));
}

TEST(ProtectionEngineTest, DockerResourcesMatchByNameOrLabelValue) {
    const ProtectionEngine engine = musicEngine({alwaysKeep("/")});
    const auto ids = [&](std::vector<std::string> names, std::map<std::string, std::string> labels) {
        return engine.evaluateDockerResource(names, labels).matchedRuleIDs;
    };
    EXPECT_EQ(ids({"ghcr.io/acme/lyre-to-loom-builder:latest"}, {}),
              std::vector<std::string>{"DEV-docker-lyre-to-loom"});
    // The rule's pattern is "swift:*" in lower case, so this hit shows that case is ignored for
    // Docker names too.
    EXPECT_EQ(ids({"SWIFT:5.10"}, {}), std::vector<std::string>{"DEV-docker-swift"});
    // A label's value counts, its key does not.
    EXPECT_EQ(ids({"builder"}, {{"com.example.project", "Lyre-To-Loom"}}),
              std::vector<std::string>{"DEV-docker-lyre-to-loom"});
    EXPECT_TRUE(ids({"builder"}, {{"lyre-to-loom", "yes"}}).empty());
    // Each rule once, in rule order, however many texts match.
    EXPECT_EQ(ids({"swift:6.0", "lyre-to-loom"}, {{"a", "lyre-to-loom-2"}}),
              (std::vector<std::string>{"DEV-docker-lyre-to-loom", "DEV-docker-swift"}));
    // Path and Always keep rules take no part: "/" is kept, yet nothing else protects this image.
    EXPECT_EQ(engine.evaluateDockerResource({"postgres:16"}, {{"path", "/Users/a/Music"}}),
              ProtectionDecision::unprotected);
    EXPECT_EQ(engine.evaluateDockerResource({}, {}), ProtectionDecision::unprotected);

    const ProtectionDecision decision = engine.evaluateDockerResource({"swift:5.10"}, {});
    EXPECT_EQ(englishReasons(decision),
              std::vector<std::string>{"Swift toolchain image used by the Lyre-to-Loom builder."});
    EXPECT_EQ(decision.categories, std::vector<ProtectionCategory>{ProtectionCategory::developmentResources});
}

TEST(ProtectionEngineTest, ContainsWordNeedsNonLetterNeighbours) {
    // An occurrence counts when the characters on both sides are neither letters nor numbers, or
    // the text ends there. In "author auth" the hit at 0 is followed by "o" and fails, so the
    // search goes on to 7, where a space and the end enclose it. Underscore and punctuation
    // separate words, as in "app_auth". An empty word is not found.
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {"my drum kit (2020)", "drum kit", true},
        {"drum kit", "drum kit", true},
        {"drum kits", "drum kit", false},
        {"auth.dat", "auth", true},
        {"app_auth", "auth", true},
        {"author", "auth", false},
        {"author auth", "auth", true},   // a later occurrence may count
        {"kit2", "kit", false},          // digits are numbers
        {"kit²", "kit", false},          // so is a superscript two
        {"éarturia", "arturia", false},  // and letters beyond ASCII are letters
        {"—arturia—", "arturia", true},
        {"", "kit", false},
        {"kit", "", false},
    };
    for (const auto& [text, word, expected] : cases) {
        EXPECT_EQ(ProtectionEngine::containsWord(text, word), expected) << text << " / " << word;
    }
}

}  // namespace
}  // namespace qm
