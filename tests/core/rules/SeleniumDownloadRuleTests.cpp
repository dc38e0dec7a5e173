/*
 * Exercises the checks that decide whether a version folder in Selenium Manager's cache may be
 * removed, using real files in a fixture tree. SeleniumCache builds a cache in which chromedriver
 * 1.9 may go and 1.10 stays; the tests alter that tree and compare the blocker and fact texts
 * exactly, order included. They enter at three depths: the program check alone, the driver or
 * manager check through driver() and manager(), and the whole assessment through assess().
 * Manifests are read from disk at the time of the call, so a test has to finish arranging its
 * files first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/fs/FileIdentityReading.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/SeleniumDownloadRule.h"
#include "core/rules/UnitRecognition.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using testing::englishOf;
using testing::machOProgram;
using testing::ruleNow;

// Relative to the fixture tree's root, not to the home folder, so it starts with "home/".
const std::string driverFolder = "home/.cache/selenium/chromedriver/mac-arm64";
const std::string onlyProgram = "It holds only chromedriver, a macOS program.";
// Expected when se-metadata.json is absent, which is a fact and not a blocker.
const std::string noMetadata = "Selenium Manager keeps no metadata file here; the newest version of each driver stays.";
const std::string keptNewest = "Kept: the newest chromedriver here, which Selenium Manager uses next.";
// Holds for the 1.9 unit as long as 1.10 is the newest folder that counts beside it.
const std::string newerBeside = "A newer chromedriver (1.10) is beside it.";
const std::string downloading = "Selenium Manager is downloading (its lock file sm.lock is there).";

// Selenium Manager's cache in a fixture home: chromedriver 1.9 and 1.10 and Selenium Manager
// 0.4.15, each folder holding only its executable Mach-O program, all an hour old.
struct SeleniumCache {
    // The members declared below are initialised before this body runs, so the tree is ready to
    // take files.
    SeleniumCache() {
        program(driverFolder + "/1.9/chromedriver");
        program(driverFolder + "/1.10/chromedriver");
        program("home/.cache/selenium/manager/0.4.15/selenium-manager");
    }

    // The execute permission is set here because the program check demands it. Passing other
    // content gives a file that is executable but not a Mach-O program.
    void program(const std::string& relative, const std::string& content = machOProgram) {
        tree.file(relative, content);
        tree.chmod(relative, 0755);
    }

    std::string unitPath(const std::string& relative) const { return tree.path(relative).string(); }

    // The driver's checks alone on a version folder of chromedriver.
    testing::CheckOutcome driver(const std::string& version) const {
        // The unit is built by hand rather than recognised from its path, so a test can pass a
        // folder name such as "latest" straight to the check.
        const std::string path = unitPath(driverFolder + "/" + version);
        const CleanupUnit unit{CleanupRuleKind::seleniumDownload,
                               path,
                               {CleanupUnit::SeleniumDriver{"chromedriver", "mac-arm64", version}}};
        const auto manifest = testing::manifestOf(path);
        CleanupRules::Check check{unit, env, manifest, {}, {}, {}, {}};
        CleanupRules::checkSeleniumDriver("chromedriver", version, check);
        return testing::outcomeOf(check);
    }

    // Works as driver() does, for the one manager version the fixture starts with.
    testing::CheckOutcome manager() const {
        const std::string path = unitPath("home/.cache/selenium/manager/0.4.15");
        const CleanupUnit unit{CleanupRuleKind::seleniumDownload, path, {CleanupUnit::SeleniumManager{"0.4.15"}}};
        const auto manifest = testing::manifestOf(path);
        CleanupRules::Check check{unit, env, manifest, {}, {}, {}, {}};
        CleanupRules::checkSeleniumManager("0.4.15", check);
        return testing::outcomeOf(check);
    }

    // A full assessment of a unit recognised from its path, with every entry an hour old.
    RuleAssessment assess(const std::string& relative) {
        // Ages the whole cache, including siblings, metadata and lock files, whereas driver() and
        // manager() leave times as they are.
        return testing::assessAnHourLater(tree, "home/.cache", relative, env);
    }

    // The order of these three matters: home is a folder made in the tree, and env is built from
    // home.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    RuleEnvironment env = testing::ruleEnvironment(home);
};

TEST(SeleniumDownloadRule, AnOlderDriverWithOnlyItsProgramPassesWithItsFactsAndEvidence) {
    SeleniumCache cache;
    const auto assessment = cache.assess(driverFolder + "/1.9");
    EXPECT_EQ(assessment.blockerTexts(), std::vector<std::string>{});
    // Facts come in the order of the checks: the program, then its rank among its siblings, then
    // the metadata.
    EXPECT_EQ(assessment.factTexts(), (std::vector<std::string>{onlyProgram, newerBeside, noMetadata}));
    ASSERT_TRUE(assessment.evidence.has_value());
    EXPECT_EQ(assessment.evidence->rule, CleanupRuleKind::seleniumDownload);
    ASSERT_EQ(assessment.evidence->references.size(), 1u);
    // Missing metadata is still recorded, as a reference without identity or digest. If the file
    // appears later, that line no longer reads "absent" and the fingerprint differs.
    EXPECT_EQ(assessment.evidence->references[0],
              (CleanupReference{cache.home + "/.cache/selenium/se-metadata.json", std::nullopt, std::nullopt}));
}

TEST(SeleniumDownloadRule, ReassessingAFolderThatChangedSinceItWasCheckedRefusesIt) {
    SeleniumCache cache;
    // Shows first that the folder is removable, so the refusal below can come only from the added
    // file.
    ASSERT_TRUE(cache.assess(driverFolder + "/1.9").permitsRemoval());
    cache.tree.file(driverFolder + "/1.9/notes.txt", "mine");
    const auto again = cache.assess(driverFolder + "/1.9");
    EXPECT_EQ(again.blockerTexts(),
              std::vector<std::string>{"It holds a file Selenium Manager does not keep here (notes.txt)."});
    EXPECT_FALSE(again.permitsRemoval());
}

TEST(SeleniumDownloadRule, TheNewestVersionOfEachProgramStays) {
    SeleniumCache cache;
    // As text "1.10" sorts before "1.9", so this also shows that versions are ranked by number.
    EXPECT_EQ(cache.assess(driverFolder + "/1.10").blockerTexts(), std::vector<std::string>{keptNewest});
    // The manager has a single version here, which makes it the newest by itself.
    EXPECT_EQ(cache.assess("home/.cache/selenium/manager/0.4.15").blockerTexts(),
              std::vector<std::string>{"Kept: the newest Selenium Manager here, which Selenium Manager uses next."});
}

// Calls the program check alone, so no ranking, lock or metadata texts appear in the expected
// lists.
TEST(SeleniumDownloadRule, TheProgramMustBeTheOnlyEntryAndAnExecutableMacProgram) {
    struct Row {
        std::string name;
        std::function<void(SeleniumCache&)> arrange;
        std::vector<std::string> blockers;
        std::vector<std::string> facts;
    };
    const std::string notMac = "chromedriver in it is not a macOS program.";
    // The fact is expected wherever chromedriver is present as a regular file, even beside a
    // blocker, so a fact does not mean that the check passed; the blockers decide.
    const std::vector<Row> rows{
        {"a second file",
         [](SeleniumCache& c) { c.tree.file(driverFolder + "/1.9/LICENSE", "text"); },
         {"It holds a file Selenium Manager does not keep here (LICENSE)."},
         {onlyProgram}},
        {"the program missing",
         [](SeleniumCache& c) { std::filesystem::remove(c.tree.path(driverFolder + "/1.9/chromedriver")); },
         {"chromedriver is not in it."},
         {}},
        {"the program a folder",
         [](SeleniumCache& c) {
             // The file has to go first because the folder takes the same path. A folder of the
             // right name is reported like a missing program.
             std::filesystem::remove(c.tree.path(driverFolder + "/1.9/chromedriver"));
             c.tree.folder(driverFolder + "/1.9/chromedriver");
         },
         {"chromedriver is not in it."},
         {}},
        {"a script",
         [](SeleniumCache& c) { c.program(driverFolder + "/1.9/chromedriver", "#!/bin/sh\nexit 0\n"); },
         {notMac},
         {onlyProgram}},
        {"no execute permission",
         [](SeleniumCache& c) { c.tree.chmod(driverFolder + "/1.9/chromedriver", 0644); },
         {notMac},
         {onlyProgram}},
    };
    for (const auto& row : rows) {
        // Each row gets a fresh cache, since its arrangement changes files on disk.
        SeleniumCache cache;
        row.arrange(cache);
        const auto path = cache.unitPath(driverFolder + "/1.9");
        const CleanupUnit unit{
            CleanupRuleKind::seleniumDownload, path, {CleanupUnit::SeleniumDriver{"chromedriver", "mac-arm64", "1.9"}}};
        // Taken after the row's arrangement, so that it lists the changed folder.
        const auto manifest = testing::manifestOf(path);
        CleanupRules::Check check{unit, cache.env, manifest, {}, {}, {}, {}};
        CleanupRules::checkSeleniumProgram("chromedriver", check);
        EXPECT_EQ(englishOf(check.blockers), row.blockers) << row.name;
        EXPECT_EQ(englishOf(check.facts), row.facts) << row.name;
    }
}

// The check stops at the first finding: it gives neither a fact nor the message that chromedriver
// is missing.
TEST(SeleniumDownloadRule, AUnitThatIsAFileIsNotAFolder) {
    SeleniumCache cache;
    const auto path = cache.tree.file(driverFolder + "/2.0", machOProgram).string();
    const CleanupUnit unit{
        CleanupRuleKind::seleniumDownload, path, {CleanupUnit::SeleniumDriver{"chromedriver", "mac-arm64", "2.0"}}};
    // A file's manifest has just the unit itself, under the empty relative path.
    const MeasurementResult::Manifest manifest{{"", lstatIdentity(path)}};
    CleanupRules::Check check{unit, cache.env, manifest, {}, {}, {}, {}};
    CleanupRules::checkSeleniumProgram("chromedriver", check);
    EXPECT_EQ(englishOf(check.blockers), std::vector<std::string>{"It is not a folder."});
    EXPECT_TRUE(check.facts.empty());
}

TEST(SeleniumDownloadRule, VersionsCompareNumberByNumber) {
    struct Row {
        std::string a;
        std::string b;
        bool older;
    };
    // Missing numbers count as 0, so 1.2 and 1.2.0 are equal and neither is older. Text such as
    // "x" counts as 0 too: 1.x equals 1.0 and is older than 1.1. An empty part is dropped, making
    // 1..3 equal to 1.3; counted as 0 it would give 1.0.3, which is older.
    const std::vector<Row> rows{
        {"1.9", "1.10", true},  {"1.10", "1.9", false}, {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false},
        {"1.2", "1.2.1", true}, {"1..3", "1.3", false}, {"1.x", "1.0", false},   {"1.x", "1.1", true},
        {"2", "10", true},      {"1.2", "1.2", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CleanupRules::isVersionOlder(row.a, row.b), row.older) << row.a << " < " << row.b;
    }
}

// Starts with names and kinds of entry that must not count as versions, then covers equal versions
// and a unit that cannot be ranked.
TEST(SeleniumDownloadRule, OnlyVersionFoldersBesideTheUnitAreRanked) {
    SeleniumCache cache;
    for (const std::string name : {"1", "1.2.3.4.5", "1.1234567890", "99.99.x"})
        cache.tree.folder(driverFolder + "/" + name);
    cache.tree.file(driverFolder + "/9.9", "a file");
    cache.tree.symlink(driverFolder + "/8.8", "1.9");
    // If they counted, 1.1234567890, 99.99.x, the file 9.9 and the link 8.8 would each outrank
    // 1.10, so naming 1.10 as the newer one shows that they are ignored.
    EXPECT_EQ(cache.driver("1.9").facts, (std::vector<std::string>{onlyProgram, newerBeside, noMetadata}));

    cache.program(driverFolder + "/1.2/chromedriver");
    cache.program(driverFolder + "/1.2.0/chromedriver");
    // Both are newer than 1.2 and would make the two new folders removable.
    std::filesystem::remove_all(cache.tree.path(driverFolder + "/1.9"));
    std::filesystem::remove_all(cache.tree.path(driverFolder + "/1.10"));
    // 1.2 and 1.2.0 are equal, so neither is older than the other and both stay; a tie never
    // decides which of them to remove.
    EXPECT_EQ(cache.driver("1.2").blockers, std::vector<std::string>{keptNewest});
    EXPECT_EQ(cache.driver("1.2.0").blockers, std::vector<std::string>{keptNewest});

    // This name is not a version, so the unit has no place in the ranking. It is blocked as
    // undetermined instead of being taken for an older one.
    cache.program(driverFolder + "/latest/chromedriver");
    EXPECT_EQ(cache.driver("latest").blockers,
              (std::vector<std::string>{"The folder it is in could not be listed completely, so whether it is the "
                                        "newest chromedriver cannot be determined."}));
}

TEST(SeleniumDownloadRule, ALockFileBlocksTheFoldersBelowIt) {
    SeleniumCache cache;
    // Two geckodriver versions are needed so that 0.33.0 is not the newest and passes when no lock
    // applies.
    cache.program("home/.cache/selenium/geckodriver/mac-x64/0.33.0/geckodriver");
    cache.program("home/.cache/selenium/geckodriver/mac-x64/0.34.0/geckodriver");
    // This lock lies in chromedriver's own folder, so it blocks the versions below that and leaves
    // geckodriver alone.
    cache.tree.file("home/.cache/selenium/chromedriver/sm.lock", "");
    EXPECT_EQ(cache.driver("1.9").blockers, std::vector<std::string>{downloading});
    EXPECT_EQ(cache.assess("home/.cache/selenium/geckodriver/mac-x64/0.33.0").blockerTexts(),
              std::vector<std::string>{});

    // A lock at the top of the cache covers the drivers and the manager. It is a folder here,
    // which shows that the name counts whatever kind of entry it is.
    cache.tree.folder("home/.cache/selenium/sm.lock");
    EXPECT_EQ(cache.assess("home/.cache/selenium/geckodriver/mac-x64/0.33.0").blockerTexts(),
              std::vector<std::string>{downloading});
    // The lock does not end the checks: the ranking still adds its own blocker after it.
    EXPECT_EQ(cache.manager().blockers,
              (std::vector<std::string>{downloading,
                                        "Kept: the newest Selenium Manager here, which Selenium Manager uses next."}));
}

// Metadata that cannot be understood blocks the unit, because a version in use might be named in
// it. When it is understood, its driver names and versions are digested into a reference, so a
// later change to them can be noticed.
TEST(SeleniumDownloadRule, MetadataNamingAVersionKeepsIt) {
    struct Row {
        std::string name;
        std::function<void(SeleniumCache&)> arrange;
        std::vector<std::string> blockers;  // of the chromedriver 1.9 unit
        std::vector<std::string> lines;     // digested into the reference
        std::string fact;
    };
    // Expected when the file is not a regular one, is too large, or does not hold a JSON object;
    // the next text is for an object whose drivers member has the wrong form.
    const std::string unreadable =
        "Selenium Manager's metadata (se-metadata.json) could not be read, so the versions it uses cannot be "
        "determined.";
    const std::string unknown =
        "Selenium Manager's metadata (se-metadata.json) is not in a format this rule knows, so the versions it uses "
        "cannot be determined.";
    const auto metadata = [](std::string text) {
        // The text is captured by value because the row runs this function after the metadata call
        // has returned.
        return [text](SeleniumCache& c) { c.tree.file("home/.cache/selenium/se-metadata.json", text); };
    };
    // The lines are sorted, so chromedriver comes first although the file lists geckodriver first.
    // Versions are compared with the metadata as text: 1.9.0 does not keep the 1.9 folder, even
    // though the ranking treats the two as equal. A missing drivers member counts as no versions.
    const std::vector<Row> rows{
        {"names this version",
         metadata(R"({"browsers":[],"drivers":[{"driver_name":"geckodriver","driver_version":"0.34.0"},)"
                  R"({"driver_name":"chromedriver","driver_version":"1.9","browser_version":"120"}]})"),
         {"Kept: Selenium Manager's metadata names this version."},
         {"chromedriver=1.9", "geckodriver=0.34.0"},
         "Selenium Manager's metadata names 2 driver versions; those stay."},
        {"names another version",
         metadata(R"({"drivers":[{"driver_name":"chromedriver","driver_version":"1.9.0"}]})"),
         {},
         {"chromedriver=1.9.0"},
         "Selenium Manager's metadata names 1 driver version; it stays."},
        {"no drivers member",
         metadata(R"({"browsers":[]})"),
         {},
         {},
         "Selenium Manager's metadata names 0 driver versions; those stay."},
        {"a version that is a number",
         metadata(R"({"drivers":[{"driver_name":"chromedriver","driver_version":1.9}]})"),
         {unknown},
         {},
         ""},
        {"drivers not an array", metadata(R"({"drivers":{}})"), {unknown}, {}, ""},
        {"an array at the top", metadata(R"([{"drivers":[]}])"), {unreadable}, {}, ""},
        {"not JSON", metadata("{drivers"), {unreadable}, {}, ""},
        {"a folder",
         [](SeleniumCache& c) { c.tree.folder("home/.cache/selenium/se-metadata.json"); },
         {unreadable},
         {},
         ""},
        {"a pipe",
         [](SeleniumCache& c) { c.tree.fifo("home/.cache/selenium/se-metadata.json"); },
         {unreadable},
         {},
         ""},
        {"a link to good metadata",
         [](SeleniumCache& c) {
             // The target is readable and well formed, so the refusal comes from the link itself,
             // which is not followed.
             c.tree.file("home/elsewhere.json", R"({"drivers":[]})");
             c.tree.symlink("home/.cache/selenium/se-metadata.json", "../../elsewhere.json");
         },
         {unreadable},
         {},
         ""},
        {"larger than 1 MiB",
         [](SeleniumCache& c) {
             // The eight bytes around the letters take this to 1,048,584 bytes, just past 1 MiB.
             // It is a valid JSON object, so its size alone is at fault.
             c.tree.file("home/.cache/selenium/se-metadata.json", "{\"x\":\"" + std::string(1'048'576, 'a') + "\"}");
         },
         {unreadable},
         {},
         ""},
    };
    for (const auto& row : rows) {
        SeleniumCache cache;
        row.arrange(cache);
        const auto outcome = cache.driver("1.9");
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        // These two facts do not depend on the metadata and stay even when it blocks the unit.
        std::vector<std::string> facts{onlyProgram, newerBeside};
        if (!row.fact.empty()) facts.push_back(row.fact);
        EXPECT_EQ(outcome.facts, facts) << row.name;
        // Rows without a fact are those whose metadata was refused; they must leave no reference,
        // so there is no identity or digest to compare.
        if (row.fact.empty()) {
            EXPECT_TRUE(outcome.references.empty()) << row.name;
            continue;
        }
        const std::string path = cache.home + "/.cache/selenium/se-metadata.json";
        EXPECT_EQ(outcome.references,
                  (std::vector<CleanupReference>{{path, lstatIdentity(path), CleanupRules::linesDigest(row.lines)}}))
            << row.name;
    }
}

// The metadata names exactly this manager's program and version, yet nothing is kept for it. The
// file is still read and its fact reported, so the manager's check shares the reading but not the
// comparison.
TEST(SeleniumDownloadRule, TheManagerDoesNotCompareTheMetadata) {
    SeleniumCache cache;
    // Makes 0.4.15 the older version; otherwise it would be kept as the newest and the empty
    // blocker list would not be reached.
    cache.program("home/.cache/selenium/manager/0.4.16/selenium-manager");
    cache.tree.file("home/.cache/selenium/se-metadata.json",
                    R"({"drivers":[{"driver_name":"selenium-manager","driver_version":"0.4.15"}]})");
    const auto outcome = cache.manager();
    EXPECT_EQ(outcome.blockers, std::vector<std::string>{});
    EXPECT_EQ(outcome.facts,
              (std::vector<std::string>{"It holds only selenium-manager, a macOS program.",
                                        "A newer Selenium Manager (0.4.16) is beside it.",
                                        "Selenium Manager's metadata names 1 driver version; it stays."}));
}

}  // namespace
}  // namespace qm
