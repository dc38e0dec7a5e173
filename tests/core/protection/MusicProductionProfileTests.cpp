/*
 * Pins the built-in profile that MusicProductionProfile::profile builds for a given home folder:
 * its rules, their order, IDs, matchers, categories and reasons. The tests build a fresh profile,
 * usually look a rule up through ruleWithID and compare it with literals written here, so a change
 * to the rule list has to be repeated in these expectations. Order matters as much as content,
 * since landmarks tie single IDs to positions. The last tests cover the helpers beside the
 * profile, which judge archive names and pick the display name. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "core/protection/MusicProductionProfile.h"
#include "tests/core/protection/ProtectionTestSupport.h"

namespace qm {
namespace {

// The reference returned points into the caller's profile, so it lives no longer than that
// profile. A caller that passes a temporary has to copy what it needs within the same expression.
const ProtectionRule& ruleWithID(const ProtectionProfile& profile, std::string_view id) {
    for (const auto& rule : profile.rules) {
        if (rule.id == id) return rule;
    }
    // A missing ID ends in an exception rather than a default rule, which fails the calling test
    // with the ID in its message and is what EXPECT_NO_THROW below listens for.
    throw std::runtime_error("no rule " + std::string(id));
}

TEST(MusicProductionProfileTest, HasItsRulesInOrderWithDistinctIDs) {
    const ProtectionProfile profile = MusicProductionProfile::profile("/Users/ana");
    EXPECT_EQ(profile.name, "Music Production");
    // Stops the test on a wrong count, because the landmark loop indexes the vector without a
    // bounds check, up to 114, the last of 115 positions.
    ASSERT_EQ(profile.rules.size(), 115u);

    std::set<std::string> ids;
    for (const auto& rule : profile.rules) {
        ids.insert(rule.id);
        EXPECT_FALSE(rule.isUserDefined) << rule.id;
        EXPECT_EQ(rule.isEnabled, rule.id != "MP-archive-hints") << rule.id;
        // Two name lists carry a context of their own and the other 113 rules apply everywhere, so
        // a new rule with a special context needs its own branch here.
        const RuleContext expectedContext = rule.id == "MP-folder-names" ? RuleContext::vendorNames
                                            : rule.id == "CR-names"      ? RuleContext::credentialNames
                                                                         : RuleContext::everywhere;
        EXPECT_EQ(rule.context, expectedContext) << rule.id;
        EXPECT_NE(rule.category, ProtectionCategory::userExclusion) << rule.id;
    }
    // The set drops repeats, so 115 entries for 115 rules means no ID occurs twice; ruleWithID
    // returns the first hit and would hide a second rule with the same ID.
    EXPECT_EQ(ids.size(), 115u);

    // Landmarks of the order: each group starts and ends where it should.
    const std::vector<std::pair<std::size_t, std::string>> landmarks{
        {0, "MP-audio-ext"},
        {5, "MP-folder-names"},
        {6, "MP-home:Music"},
        {30, "MP-home:Library/Preferences/Ableton"},
        {31, "MP-system:/Library/Audio"},
        {46, "MP-system:/Users/Shared/UJAM"},
        {47, "MP-archive-hints"},
        {48, "VID-ext"},
        {53, "CR-home:.ssh"},
        {70, "CR-home:.claude.json.backup"},
        {71, "CR-ext"},
        {75, "AI-home:.codex"},
        {96, "AI-home:Library/HTTPStorages/com.anthropic.claudefordesktop"},
        {97, "AI-group-openai"},
        {106, "FILE-updd-1"},
        {109, "SYS-.Spotlight-V100"},
        {111, "SYS-.fseventsd"},
        {114, "SYS-docker-raw"},
    };
    for (const auto& [index, id] : landmarks) EXPECT_EQ(profile.rules[index].id, id) << index;
}

TEST(MusicProductionProfileTest, PublishedRuleIDsNameRulesOfTheProfile) {
    const ProtectionProfile profile = MusicProductionProfile::profile("/Users/ana");
    // If a rule's ID changed while its published constant stayed behind, ruleWithID would throw
    // here and name the constant's value.
    for (const std::string_view id :
         {MusicProductionProfile::pluginExtensionRuleID, MusicProductionProfile::vendorNamesRuleID,
          MusicProductionProfile::userAudioFolderRuleID, MusicProductionProfile::systemAudioFolderRuleID,
          MusicProductionProfile::systemAvidFolderRuleID}) {
        EXPECT_NO_THROW(ruleWithID(profile, id)) << id;
    }
}

// One row per rule family: matcher, category and the exact reason.
struct RuleRow {
    std::string id;
    ProtectionCategory category;
    ProtectionMatcher matcher;
    std::string reasonKey;
    std::string english;
    std::vector<std::string> arguments;
};

// The expected paths are spelled out for the home /Users/ana, so the test that reads these rows
// has to build its profile with the same home. MP-system rules name absolute folders and do not
// move with the home.
std::vector<RuleRow> ruleRows() {
    using M = ProtectionMatcher;
    using C = ProtectionCategory;
    // Name fragments are stored in lower case while the ID and reason keep the real spelling:
    // SYS-.DocumentRevisions-V100 searches for ".documentrevisions-v100", because path components
    // are lower-cased before the search.
    return {
        {"MP-home:Library/Audio",
         C::musicProduction,
         {M::PathPrefix{"/Users/ana/Library/Audio"}},
         "core.protection.rule.musicFolder.reason",
         "Music production content folder (Library/Audio).",
         {"Library/Audio"}},
        {"MP-system:/Library/Application Support/Avid",
         C::audioPlugins,
         {M::PathPrefix{"/Library/Application Support/Avid"}},
         "core.protection.rule.systemPluginFolder.reason",
         "Installed instrument, sample or plug-in content (/Library/Application Support/Avid).",
         {"/Library/Application Support/Avid"}},
        {"MP-archive-hints",
         C::uncertainArchive,
         {M::Glob{"*[Pp]reset*.zip"}},
         "core.protection.rule.presetArchives.reason",
         "Archive that may contain presets.",
         {}},
        {"VID-motion-templates",
         C::video,
         {M::PathPrefix{"/Users/ana/Movies/Motion Templates.localized"}},
         "core.protection.rule.motionTemplatesFolder.reason",
         "Motion templates folder.",
         {}},
        {"BK-mobilesync",
         C::deviceBackups,
         {M::PathPrefix{"/Users/ana/Library/Application Support/MobileSync"}},
         "core.protection.rule.deviceBackups.reason",
         "Real iPhone/iPad backups.",
         {}},
        {"CR-home:.docker/config.json",
         C::credentials,
         {M::PathPrefix{"/Users/ana/.docker/config.json"}},
         "core.protection.rule.credentialFolder.reason",
         "Credentials, keys or licenses (.docker/config.json).",
         {".docker/config.json"}},
        {"CR-env2",
         C::credentials,
         {M::Glob{"*/.env.*"}},
         "core.protection.rule.environmentFiles.reason",
         "Environment file that may contain secrets.",
         {}},
        {"AI-home:.cache/codex-runtimes",
         C::assistantData,
         {M::PathPrefix{"/Users/ana/.cache/codex-runtimes"}},
         "core.protection.rule.assistantFolder.reason",
         "AI assistant data, history, runtime or cache (.cache/codex-runtimes).",
         {".cache/codex-runtimes"}},
        {"AI-group-anthropic",
         C::assistantData,
         {M::Glob{"/Users/ana/Library/Group Containers/*anthropic*"}},
         "core.protection.rule.claudeSharedContainer.reason",
         "Claude shared container.",
         {}},
        {"DEV-docker-swift",
         C::developmentResources,
         {M::DockerResource{"swift:*"}},
         "core.protection.rule.lyreToLoomSwiftImage.reason",
         "Swift toolchain image used by the Lyre-to-Loom builder.",
         {}},
        {"FILE-updd-1",
         C::explicitFile,
         {M::ExactPath{"/Users/ana/Downloads/UPDD/UPDD_07_01_199.dmg"}},
         "core.protection.rule.upddDriverInstaller.reason",
         "Explicitly preserved: UPDD driver installer.",
         {}},
        {"SYS-.DocumentRevisions-V100",
         C::system,
         {M::NameContains{{".documentrevisions-v100"}}},
         "core.protection.rule.systemDataStore.reason",
         "macOS system data store (.DocumentRevisions-V100).",
         {".DocumentRevisions-V100"}},
        {"SYS-vm",
         C::system,
         {M::PathPrefix{"/private/var/vm"}},
         "core.protection.rule.swapAndSleepImage.reason",
         "Swap and sleep image.",
         {}},
        {"SYS-docker-raw",
         C::system,
         {M::NameContains{{"docker.raw"}}},
         "core.protection.rule.dockerVirtualDisk.reason",
         "Docker virtual disk; manage through Docker, never delete directly.",
         {}},
    };
}

TEST(MusicProductionProfileTest, RulesCarryTheirMatchersCategoriesAndReasons) {
    const ProtectionProfile profile = MusicProductionProfile::profile("/Users/ana");
    for (const RuleRow& row : ruleRows()) {
        SCOPED_TRACE(row.id);
        const ProtectionRule& rule = ruleWithID(profile, row.id);
        EXPECT_EQ(rule.category, row.category);
        EXPECT_EQ(rule.matcher, row.matcher);
        EXPECT_EQ(rule.reason.key, row.reasonKey);
        EXPECT_EQ(rule.reason.english, row.english);
        std::vector<std::string> arguments;
        // Arguments are objects with a text of their own, so their English texts are collected
        // first and then compared as plain strings, number and order included.
        for (const auto& argument : rule.reason.arguments()) arguments.push_back(argument.english());
        EXPECT_EQ(arguments, row.arguments);
    }
}

TEST(MusicProductionProfileTest, ExtensionAndNameSetsHoldTheirLists) {
    const ProtectionProfile profile = MusicProductionProfile::profile("/Users/ana");
    const auto extensions = [&](std::string_view id) {
        // std::get throws when the rule holds another kind of matcher, so a changed kind fails the
        // test as well. The set is returned by value.
        return std::get<ProtectionMatcher::FileExtension>(ruleWithID(profile, id).matcher.value).extensions;
    };
    const auto fragments = [&](std::string_view id) {
        return std::get<ProtectionMatcher::NameContains>(ruleWithID(profile, id).matcher.value).fragments;
    };
    // These are sizes of sets, so an extension repeated in a source list does not raise the
    // number; adding one that is new does.
    EXPECT_EQ(extensions("MP-audio-ext").size(), 32u);
    EXPECT_EQ(extensions("MP-library-ext").size(), 44u);
    EXPECT_EQ(extensions("MP-preset-ext").size(), 40u);
    EXPECT_EQ(extensions("MP-project-ext").size(), 38u);
    EXPECT_EQ(extensions("MP-plugin-ext"),
              (std::set<std::string>{"vst", "vst3", "component", "aaxplugin", "clap", "dpm", "rta", "au"}));
    EXPECT_EQ(extensions("VID-ext").size(), 16u);
    EXPECT_EQ(extensions("VID-motion-ext").size(), 6u);
    EXPECT_EQ(extensions("CR-ext").size(), 33u);
    // "izotope" stands twice in the list.
    EXPECT_EQ(MusicProductionProfile::musicFolderNames.size(), 102u);
    // 102 listed names with one repeated leave 101 distinct fragments. Removing the repeat from
    // the list would lower the first number only.
    EXPECT_EQ(fragments("MP-folder-names").size(), 101u);
    EXPECT_EQ(fragments("CR-names").size(), 37u);
    EXPECT_TRUE(fragments("CR-names").contains("인증서"));
    EXPECT_EQ(fragments("DEV-lyre-to-loom-names"), (std::set<std::string>{"lyre-to-loom", "lyre_to_loom", "lyretoloom",
                                                                          "lyre-sequence-loom", "lyre to loom"}));
}

TEST(MusicProductionProfileTest, OneTrailingSlashOfTheHomeIsDropped) {
    const auto target = [](std::string_view home) {
        return std::get<ProtectionMatcher::PathPrefix>(
                   ruleWithID(MusicProductionProfile::profile(home), "MP-home:Music").matcher.value)
            .path;
    };
    EXPECT_EQ(target("/Users/ana/"), "/Users/ana/Music");
    EXPECT_EQ(target("/Users/ana"), "/Users/ana/Music");
    // Only one slash goes: "/Users/ana//" becomes "/Users/ana/", and joining "/Music" to it leaves
    // the double slash in the target.
    EXPECT_EQ(target("/Users/ana//"), "/Users/ana//Music");
    // Comparing whole profiles shows that the slash is dropped for every rule built from the home,
    // and not only for the one looked up above.
    EXPECT_EQ(MusicProductionProfile::profile("/Users/ana/"), MusicProductionProfile::profile("/Users/ana"));
    const auto glob = std::get<ProtectionMatcher::Glob>(
        ruleWithID(MusicProductionProfile::profile("/Users/ana/"), "AI-group-openai").matcher.value);
    EXPECT_EQ(glob.pattern, "/Users/ana/Library/Group Containers/*openai*");
}

TEST(MusicProductionProfileTest, ArchiveNamesThatLookMusicRelated) {
    // A name needs both an archive extension and a musical hint. "Drum Kit.txt" has the hint
    // without the extension, "notes.zip" the extension without the hint, and letter case plays no
    // part, as "Serum Presets.RAR" shows.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Drum Kit Vol 2.zip", true},
        {"Serum Presets.RAR", true},
        {"Toolkit.dmg", true},       // "kit" inside a word counts
        {"SystemUpdate.pkg", true},  // and so does "stem" inside "system"
        {"backup.tar.gz", true},
        {"Omnisphere Library.sparseimage", true},
        {"Drum Kit.txt", false},
        {"notes.zip", false},
        {"kit", false},
        {".zip", false},  // a leading dot starts no extension
        {"Patch Notes.zip.part", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(MusicProductionProfile::archiveLooksMusicRelated(name), expected) << name;
    }
}

TEST(MusicProductionProfileTest, DisplayNameIsTheCatalogEntryOnlyForTheExactName) {
    const LocalizedMessage builtIn = MusicProductionProfile::displayName(MusicProductionProfile::profile("/Users/ana"));
    EXPECT_EQ(builtIn.key, "core.protection.profile.name");
    EXPECT_EQ(builtIn.english, "Music Production");
    EXPECT_TRUE(builtIn.arguments().empty());

    // The comparison is case-sensitive: "music production" differs from the built-in name only in
    // case and is therefore shown as it was given, without a catalog entry.
    const LocalizedMessage other = MusicProductionProfile::displayName(ProtectionProfile{"music production", {}});
    EXPECT_EQ(other.key, "");
    EXPECT_EQ(other.english, "music production");
}

}  // namespace
}  // namespace qm
