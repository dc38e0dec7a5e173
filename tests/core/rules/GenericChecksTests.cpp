/*
 * Tests the checks that apply to any cleanup unit, whatever its shape: its age, the way to it on
 * disk, the granted folders, the home folder, the inspection result and the running processes.
 * Situation holds all the inputs of an assessment in a state that passes; a table row spoils one
 * or two of them, and the blockers of CleanupRules::assess are compared with the row's. Evidence
 * and permission to remove must be there exactly when there are no blockers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/catalog/L.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/UnitRecognition.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using std::chrono::seconds;
using testing::ruleNow;

// Relative to the home folder, so "home/" is put in front for paths in the fixture tree and the
// absolute home for the unit's own path.
const std::string unitRelative = ".cache/selenium/manager/0.4.15";
const std::string changedRecently = "It changed in the last 10 minutes; a download or build may still be writing it.";

// One Selenium Manager download with a newer one beside it in a fixture home, every entry last
// changed an hour before now: nothing stands in the way of its removal.
struct Situation {
    Situation() {
        for (const auto& version : {unitRelative, std::string(".cache/selenium/manager/0.4.16")}) {
            tree.file("home/" + version + "/selenium-manager", testing::machOProgram);
            tree.chmod("home/" + version + "/selenium-manager", 0755);
        }
        // Times are set after all files are in place, because creating an entry updates the
        // modification time of the folder that holds it.
        tree.setModificationTime("home/" + unitRelative + "/selenium-manager", ruleNow - seconds(3600));
        for (const auto& folder : std::vector<std::string>{"home/" + unitRelative, "home/.cache/selenium/manager"}) {
            tree.setModificationTime(folder, ruleNow - seconds(3600));
        }
        unit = *CleanupRules::unit(home + "/" + unitRelative, home);
        // Taken last, since the manifest carries the modification times set above.
        manifest = testing::manifestOf(unit.path);
    }

    // Gives every entry the same time, which makes that time the newest. It changes the manifest
    // and not the disk, so a test that uses it relies on the age check reading the recorded times.
    void setNewestChange(Timestamp time) {
        for (const auto& [relative, identity] : manifest) {
            // Assigning through at() replaces the value of an existing key and inserts nothing, so
            // the loop over the same map stays valid.
            manifest.at(relative).modificationTime = std::chrono::duration<double>(time.time_since_epoch()).count();
        }
    }

    // Declared first because home is created in it, and env in turn is built from home.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    CleanupUnit unit;
    MeasurementResult::Manifest manifest;
    ContentInspection inspection;
    RuleEnvironment env = testing::ruleEnvironment(home);
};

TEST(GenericChecks, EachCheckAddsItsOwnTexts) {
    struct Row {
        std::string name;
        std::function<void(Situation&)> arrange;
        std::vector<std::string> blockers;
    };
    const auto reason = LocalizedMessage::verbatim("a private key");
    // The age limit is exact: 599 seconds blocks and 600 does not. A time 5 seconds ahead blocks
    // as well, since a clock that disagrees proves no rest. For the granted folders, "/" covers
    // everything, an empty list covers nothing, and a path through /System/Volumes/Data counts as
    // the same place as the one without it.
    const std::vector<Row> rows{
        {"nothing stands in the way", [](Situation&) {}, {}},
        {"changed 599 seconds ago", [](Situation& s) { s.setNewestChange(ruleNow - seconds(599)); }, {changedRecently}},
        {"changed 600 seconds ago", [](Situation& s) { s.setNewestChange(ruleNow - seconds(600)); }, {}},
        {"changed in the future", [](Situation& s) { s.setNewestChange(ruleNow + seconds(5)); }, {changedRecently}},
        {"written with another letter case on disk",
         [](Situation& s) { std::filesystem::rename(s.tree.path("home/.cache"), s.tree.path("home/.Cache")); },
         {"Its location is not written on disk the way the rule names it (.cache)."}},
        {"a symbolic link on the way",
         [](Situation& s) {
             std::filesystem::rename(s.tree.path("home/.cache/selenium"), s.tree.path("home/elsewhere"));
             // The link leads to the moved folder, so the unit can still be reached through it;
             // the way is refused regardless, and the blocker names the component that is the
             // link.
             s.tree.symlink("home/.cache/selenium", "../elsewhere");
         },
         {"A symbolic link is on its way (selenium)."}},
        {"a file on the way",
         [](Situation& s) {
             // Takes both versions away and puts a file where their parent folder was. The blocker
             // names that parent, not the unit.
             std::filesystem::remove_all(s.tree.path("home/.cache/selenium/manager"));
             s.tree.file("home/.cache/selenium/manager", 1);
         },
         {"Something on its way is not a folder (manager)."}},
        {"outside the granted folders",
         [](Situation& s) {
             // Neither entry contains the unit: one is a sibling folder, the other is not an
             // absolute path.
             s.env.grantedRoots = std::vector<std::string>{s.home + "/Documents", "relative"};
         },
         {"It is outside the folder you gave Tide Well access to."}},
        {"granted through the data volume",
         [](Situation& s) { s.env.grantedRoots = std::vector<std::string>{"/System/Volumes/Data" + s.home}; },
         {}},
        {"granted everything", [](Situation& s) { s.env.grantedRoots = std::vector<std::string>{"/"}; }, {}},
        {"granted nothing",
         [](Situation& s) { s.env.grantedRoots = std::vector<std::string>{}; },
         {"It is outside the folder you gave Tide Well access to."}},
        {"another home folder",
         [](Situation& s) { s.env.home = s.tree.path("other").string(); },
         {"It is not inside your home folder."}},
        {"a home folder that cannot be normalised",
         [](Situation& s) { s.env.home = s.home + "/../home"; },
         {"It is not inside your home folder."}},
        {"a home folder that cannot be examined",
         [](Situation& s) {
             s.env.home = s.tree.path("gone").string();
             // The unit moves along with the home folder. Otherwise it would be outside the new
             // home, and that blocker would come instead of the one for a home that does not
             // exist.
             s.unit.path = s.env.home + "/" + unitRelative;
         },
         {"Your home folder could not be examined."}},
        {"contents not recorded",
         [](Situation& s) {
             // Two inputs are spoilt here, and the missing contents must be reported first.
             s.manifest = {};
             s.env.processes.observation = ProcessObservation::unavailable(LocalizedMessage::verbatim("no access"));
         },
         {"Its contents were not recorded."}},
        {"not fully inspected",
         [](Situation& s) { s.inspection.gaps = {InspectionGap{InspectionGap::Cancelled{}}}; },
         {"Not fully inspected \u2014 the scan was cancelled."}},
        {"protected items with an example",
         [&reason](Situation& s) {
             // The count comes from protectedCount and not from the number of examples: 2 items,
             // one example. The example shows only the last part of its path, "id_rsa".
             s.inspection.protectedCount = 2;
             s.inspection.protectedExamples = {{"sub/id_rsa", "P1", reason}};
         },
         {"It holds 2 protected items (id_rsa: a private key)."}},
        {"one protected item without an example",
         [](Situation& s) { s.inspection.protectedCount = 1; },
         {"It holds 1 protected item."}},
        {"a match that needs a look",
         [&reason](Situation& s) {
             // Here the text gives no count, and it names the first of the two examples only.
             s.inspection.reviewCount = 5;
             s.inspection.reviewExamples = {{"a/notes.txt", "R1", reason}, {"b", "R1", reason}};
         },
         {"It holds files that need a person's look (notes.txt: a private key)."}},
        {"process list unavailable, one blocker even with a tool running inside",
         [](Situation& s) {
             // The tool inside the unit would be a blocker by itself, but with the list
             // unavailable the text about not seeing the processes has to lead.
             s.env.processes = ProcessSnapshot{
                 {RunningProcess{9, 1, s.env.userID, "selenium-manager", s.unit.path + "/selenium-manager"}},
                 ProcessObservation::unavailable(LocalizedMessage::verbatim("no access"))};
         },
         {"Tide Well could not see the running processes (no access), so it cannot rule out that one uses it."}},
        {"a program running from inside",
         [](Situation& s) {
             // The process belongs to user 0, so a program running from inside the unit counts
             // without being tied to the user in the environment.
             s.env.processes.processes = {
                 RunningProcess{12, 1, 0, "selenium-manager", s.unit.path + "/selenium-manager"}};
         },
         {"selenium-manager (pid 12) is running from inside it."}},
    };
    for (const auto& row : rows) {
        Situation situation;
        row.arrange(situation);
        const auto assessment =
            CleanupRules::assess(situation.unit, situation.manifest, situation.inspection, situation.env);
        // The rule's own checks follow the generic ones, and a broken way breaks them too.
        const auto blockers = assessment.blockerTexts();
        // The shorter length is taken so that a row with too few blockers fails the comparison
        // instead of reading past the end.
        const std::vector<std::string> leading(blockers.begin(),
                                               blockers.begin() + std::min(blockers.size(), row.blockers.size()));
        EXPECT_EQ(leading, row.blockers) << row.name;
        // Needed because an empty expectation matches the start of any list; without this line a
        // row that should pass could hide unexpected blockers.
        EXPECT_EQ(blockers.empty(), row.blockers.empty()) << row.name;
        EXPECT_EQ(assessment.evidence.has_value(), row.blockers.empty()) << row.name;
        EXPECT_EQ(assessment.permitsRemoval(), row.blockers.empty()) << row.name;
    }
}

TEST(GenericChecks, EvidenceRecordsTheUnitAtTheEnvironmentsTime) {
    Situation situation;
    const auto assessment = CleanupRules::assess(situation.unit, situation.manifest, {}, situation.env);
    ASSERT_TRUE(assessment.evidence.has_value());
    EXPECT_EQ(assessment.evidence->rule, CleanupRuleKind::seleniumDownload);
    EXPECT_EQ(assessment.evidence->root, situation.unit.path);
    // The empty relative path is the manifest's key for the unit itself.
    EXPECT_EQ(assessment.evidence->rootIdentity, situation.manifest.at(""));
    EXPECT_EQ(assessment.evidence->assessedAt, ruleNow);
    EXPECT_EQ(assessment.evidence->version, 1);
}

TEST(GenericChecks, TheChecksOfTheUnitsShapeRunEvenWhenNothingElseStandsInTheWay) {
    Situation situation;
    // Only the shape is swapped; the path still leads to the Selenium folder. The blocker can thus
    // come only from the Java archive check, which shows that the shape decides which checks run.
    situation.unit.shape = {CleanupUnit::FirebaseJar{"ui", "1.0.0"}};
    const auto assessment = CleanupRules::assess(situation.unit, situation.manifest, {}, situation.env);
    EXPECT_EQ(assessment.blockerTexts(), std::vector<std::string>{"It is not a single downloaded file."});
    EXPECT_FALSE(assessment.evidence.has_value());
    EXPECT_FALSE(assessment.permitsRemoval());
}

}  // namespace
}  // namespace qm
