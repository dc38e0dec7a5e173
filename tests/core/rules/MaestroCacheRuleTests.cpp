/*
 * Tests the check that decides whether a cache folder of a Maestro driver build may be removed.
 * The fixture lays out Xcode's records below a home folder, and the first test follows the full
 * path from recognising the unit to the evidence recorded for it. The other tests call the rule's
 * check alone through blockersFor with an invented manifest, so the cache's contents come from
 * that manifest while info.plist and the Build folder are read from the fixture tree. Messages are
 * compared as whole English texts in a fixed order, so rewording or reordering one shows up here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/rules/MaestroCacheRule.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/UnitRecognition.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using std::chrono::seconds;
using testing::englishOf;
using testing::ruleNow;

const std::string buildName = "maestro-iphonesimulator-driver-build";

// The workspace goes into the XML unescaped, so it must not contain characters such as & or <.
std::string infoPlist(const std::string& workspace) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>WorkspacePath</key><string>" +
           workspace + "</string></dict></plist>\n";
}

// Only the type is set and the other fields keep their defaults, so a manifest built from these
// entries can test names and types but not ages or sizes.
FileIdentity entry(FileType type) {
    FileIdentity identity;
    identity.fileType = type;
    return identity;
}

// A Maestro driver build in a fixture home: Xcode's records and one module cache.
class MaestroCacheRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.folder(derived + "/Build/Intermediates.noindex/XCBuildData");
        tree.file(derived + "/ModuleCache.noindex/Foundation-1.pcm", 10, ruleNow - seconds(3600));
        tree.file(derived + "/info.plist", infoPlist(home + "/.maestro/" + buildName + "/driver.xcodeproj"));
        // This has to follow the writing of the file inside, because adding an entry renews a
        // folder's modification time. Only the unit itself needs to look old: info.plist and
        // XCBuildData lie beside it and are not in its manifest.
        tree.setModificationTime(derived + "/ModuleCache.noindex", ruleNow - seconds(3600));
    }

    std::vector<std::string> blockersFor(const std::string& cache, const MeasurementResult::Manifest& manifest,
                                         std::vector<std::string>* facts = nullptr) const {
        // The path is only put together here, so a test can name a cache such as Index.noindex
        // that the fixture never creates.
        const CleanupUnit unit{CleanupRuleKind::maestroDriverCache,
                               derivedPath + "/" + cache,
                               {CleanupUnit::MaestroCache{buildName, "DD", cache}}};
        const RuleEnvironment env = testing::ruleEnvironment(home);
        CleanupRules::Check check{unit, env, manifest, {}, {}, {}, {}};
        // The same build, folder and cache names go into the unit and into this call, and the
        // findings come back through check.
        CleanupRules::checkMaestroCache(buildName, "DD", cache, check);
        // The caller's list is replaced, not extended, so one vector can serve several calls in a
        // test.
        if (facts) *facts = englishOf(check.facts);
        return englishOf(check.blockers);
    }

    // Members are initialised in the order they are declared: home and derivedPath both use tree,
    // and derivedPath also uses derived, so this order must stay.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::string derived = "home/.maestro/" + buildName + "/DD";  // below the tree
    std::string derivedPath = tree.path(derived).string();
};

TEST_F(MaestroCacheRuleTest, AVerifiedCacheGetsEvidenceWithItsReferencesAndFacts) {
    const std::string unitPath = tree.path(derived + "/ModuleCache.noindex").string();
    const auto unit = CleanupRules::unit(unitPath, home);
    // The unit is dereferenced below, so a path that is not recognised has to end the test here.
    ASSERT_TRUE(unit.has_value());
    const auto assessment =
        CleanupRules::assess(*unit, testing::manifestOf(unitPath), {}, testing::ruleEnvironment(home));
    EXPECT_EQ(assessment.blockerTexts(), std::vector<std::string>{});
    EXPECT_EQ(assessment.factTexts(),
              (std::vector<std::string>{"Xcode built it from ~/.maestro/" + buildName + "/driver.xcodeproj.",
                                        "Xcode's build records (XCBuildData) are beside it.",
                                        "Every file inside is one Xcode keeps in ModuleCache.noindex."}));
    ASSERT_TRUE(assessment.evidence.has_value());
    EXPECT_EQ(assessment.evidence->rule, CleanupRuleKind::maestroDriverCache);
    EXPECT_EQ(assessment.evidence->root, unitPath);
    EXPECT_EQ(assessment.evidence->assessedAt, ruleNow);
    EXPECT_EQ(assessment.evidence->version, 1);
    const auto& references = assessment.evidence->references;
    // The references are indexed next, so a wrong count must stop the test. Their order is fixed
    // too: the build records first, then info.plist.
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].path, derivedPath + "/Build/Intermediates.noindex/XCBuildData");
    EXPECT_EQ(references[1].path, derivedPath + "/info.plist");
    // The digest covers the value read from the property list, written as one key=value line, and
    // not the bytes of the file.
    EXPECT_EQ(references[1].digest,
              CleanupRules::linesDigest({"WorkspacePath=" + home + "/.maestro/" + buildName + "/driver.xcodeproj"}));
}

TEST_F(MaestroCacheRuleTest, IdentificationFallsBackToTheDriverAppAndNamesWhatIsMissing) {
    // The empty key stands for the unit folder itself; the other keys are paths below it.
    const MeasurementResult::Manifest known{{"", entry(FileType::directory)}, {"a.pcm", entry(FileType::regular)}};
    std::vector<std::string> facts;
    // Through the data volume the recorded workspace still lies inside ~/.maestro.
    tree.file(derived + "/info.plist", infoPlist("/System/Volumes/Data" + home + "/.maestro/x.xcworkspace"));
    EXPECT_EQ(blockersFor("ModuleCache.noindex", known, &facts), std::vector<std::string>{});
    // The fact about where the build came from is the first one, and it shows the path from ~ with
    // the data volume prefix dropped.
    EXPECT_EQ(facts.front(), "Xcode built it from ~/.maestro/x.xcworkspace.");

    // A workspace outside ~/.maestro does not identify the build, so the driver app added next has
    // to do it alone.
    tree.file(derived + "/info.plist", infoPlist(home + "/Projects/app.xcodeproj"));
    tree.folder(derived + "/Build/Products/Debug-iphonesimulator/maestro-driver-iosUITests-Runner.app");
    EXPECT_EQ(blockersFor("ModuleCache.noindex", known, &facts), std::vector<std::string>{});
    EXPECT_EQ(facts.front(), "It holds Maestro's iOS driver (maestro-driver-iosUITests-Runner.app).");

    // Removing Build takes away the driver app and XCBuildData together. With info.plist
    // unreadable as well, neither way of identifying the build is left, and the missing records
    // add a second blocker.
    std::filesystem::remove_all(tree.path(derived + "/Build"));
    tree.file(derived + "/info.plist", "not a property list");
    EXPECT_EQ(blockersFor("ModuleCache.noindex", known),
              (std::vector<std::string>{"Not identified as Maestro's iOS driver build: no Xcode workspace inside "
                                        "~/.maestro and no Maestro driver app.",
                                        "Xcode's build records (Build/Intermediates.noindex/XCBuildData) are missing, "
                                        "so this is not a verified Xcode build folder."}));
}

TEST_F(MaestroCacheRuleTest, ContentsAreJudgedByTheCacheTheyAreIn) {
    struct Row {
        std::string cache;
        // Keys are relative to the cache folder, whose own entry is added by the loop below.
        std::vector<std::pair<std::string, FileType>> entries;
        std::vector<std::string> blockers;
    };
    const auto regular = FileType::regular;
    const auto folder = FileType::directory;
    // Extensions match in any case (a.PCM). A folder alone is not an unexpected item in
    // ModuleCache.noindex but does not count as content either, while Index.noindex refuses a
    // folder outside DataStore. A lock file means a running build in the module cache, yet belongs
    // in CompilationCache.noindex. Names come out sorted and only three are shown: of a, b, c and
    // d the last becomes "1 more", just as v1. does after has space.v1, nodot and v.x.
    const std::vector<Row> rows{
        {"ModuleCache.noindex", {{"X/a.PCM", regular}, {"X", folder}, {"b.swiftmodule", regular}}, {}},
        {"ModuleCache.noindex",
         {{"a.pcm", regular}, {"build.lock", regular}},
         {"A build is writing it (lock files are inside)."}},
        {"ModuleCache.noindex", {{"X", folder}}, {"It holds nothing Xcode writes in ModuleCache.noindex."}},
        {"ModuleCache.noindex",
         {{"a.pcm", regular}, {"notes.txt", regular}},
         {"It holds a file Xcode does not keep in ModuleCache.noindex (notes.txt)."}},
        {"ModuleCache.noindex",
         {{"a.pcm", regular}, {"d", regular}, {"c", FileType::symlink}, {"b", regular}, {"a", regular}},
         {"It holds files Xcode does not keep in ModuleCache.noindex (a, b, c and 1 more)."}},
        {"SDKStatCaches.noindex", {{"x.sdkstatcache", regular}}, {}},
        {"Index.noindex",
         {{"DataStore", folder}, {"DataStore/v5/x", folder}, {"DataStore/v5/main.swift-1a2b3c", regular}},
         {}},
        {"Index.noindex",
         {{"Other", folder}, {"DataStore/main.swift-1a2b3c", regular}, {"notes.swift-1a2b3c", regular}},
         {"It holds files Xcode does not keep in Index.noindex (Other, notes.swift-1a2b3c)."}},
        {"CompilationCache.noindex", {{"lock", regular}, {"v12.data", regular}, {"x.v3", regular}}, {}},
        {"CompilationCache.noindex",
         {{"v.x", regular}, {"nodot", regular}, {"v1.", regular}, {"has space.v1", regular}},
         {"It holds files Xcode does not keep in CompilationCache.noindex (has space.v1, nodot, v.x and 1 more).",
          "It holds nothing Xcode writes in CompilationCache.noindex."}},
    };
    for (const auto& row : rows) {
        MeasurementResult::Manifest manifest{{"", entry(FileType::directory)}};
        for (const auto& [key, type] : row.entries) manifest.emplace(key, entry(type));
        auto blockers = blockersFor(row.cache, manifest);
        // On failure the message reads the row's first entry, so each row needs at least one.
        EXPECT_EQ(blockers, row.blockers) << row.cache << " " << row.entries.front().first;
    }
    // When the unit itself is a regular file, this is the only blocker; the lack of cache files
    // inside is not reported as well.
    EXPECT_EQ(blockersFor("ModuleCache.noindex", {{"", entry(FileType::regular)}}),
              std::vector<std::string>{"It is not a folder."});
}

}  // namespace
}  // namespace qm
