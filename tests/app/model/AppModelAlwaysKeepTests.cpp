/*
 * Drives a model built on a fixture home through changes to its Always keep list and checks the
 * alerts, the file on disk and the candidates the list covers. Tests put candidates straight into
 * the results instead of scanning, then compare the copy they kept with what the model holds
 * afterwards. Operations that take a completion run through finishes, and the expectations follow
 * once it has returned. The fixture's plugins object records each protection handed to it, which
 * shows whether a change got that far.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/FileContents.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelFlowTest.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new object for each test, so no list, alert or recorded protection carries
// over. The fixture must stay declared before the model reference, which is bound from it.
class AppModelAlwaysKeepTest : public testing::ModelFlowTest {
protected:
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;

    // Asked of the model's own store, so a test that writes this file changes the very list the
    // model reads.
    std::string listFile() const { return model.exclusionStore()->fileURL(); }

    // A removable folder candidate at the path, recommended.
    Candidate folderAt(const std::string& path) {
        // The recommendation, the recreatable class and the one method are what protection takes
        // away, so each has to be set here for its loss to show.
        CandidateFields fields;
        fields.providerID = "browserCaches";
        fields.name = LocalizedMessage::verbatim(fs::path(path).filename().string());
        fields.location = path;
        fields.kind = CandidateKind{CandidateKind::Path{path}};
        fields.itemClass = ItemClass::recreatable;
        fields.isRecommended = true;
        fields.availableMethods = {testing::trash};
        Candidate candidate(std::move(fields));
        model.updateResults([&](ScanResults& results) { results.update(candidate); });
        // This copy keeps the state from before any protection; read the later state through
        // current.
        return candidate;
    }
    // A candidate that has left the results makes at throw, so it cannot pass for an unchanged
    // one.
    Candidate current(const Candidate& candidate) const { return model.results().candidates.at(candidate.id); }
};

TEST_F(AppModelAlwaysKeepTest, AddingProtectsAtOnceAndRemovingSaysSoOnlyForAListedEntry) {
    const std::string home = model.realHomeDirectory();
    const Candidate kept = folderAt(home + "/Projects");
    // Selected beforehand, so the empty selection below shows that protecting a candidate also
    // deselects it.
    testAccess(model).setSelection(SelectionModel{{kept.id}});

    // The trailing slash is deliberate: home/Projects/ has to be stored as home/Projects and still
    // match the candidate's path.
    ASSERT_TRUE(finishes([&](auto done) { model.addAlwaysKeep(home + "/Projects/", std::string("mixes"), done); }));
    ASSERT_EQ(model.exclusions().size(), 1U);
    EXPECT_EQ(model.exclusions()[0].path, home + "/Projects");
    EXPECT_EQ(model.exclusions()[0].note, "mixes");
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(current(kept).itemClass, ItemClass::protected_);
    EXPECT_TRUE(current(kept).availableMethods.empty());
    EXPECT_FALSE(current(kept).isRecommended);
    ASSERT_TRUE(current(kept).protection());
    EXPECT_TRUE(current(kept).protection()->isProtected);
    EXPECT_TRUE(model.selection().selected.empty());
    // One add hands protection over exactly once, with the list as it stands after the change.
    ASSERT_EQ(fixture.plugins->protectionsApplied.size(), 1U);
    EXPECT_EQ(fixture.plugins->protectionsApplied[0].first, model.exclusions());

    // An id the list does not hold is not reported as removed.
    const std::string before = testing::contentsOf(listFile());
    ASSERT_TRUE(finishes([&](auto done) { model.removeAlwaysKeep(Uuid::random(), done); }));
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.exclusions().size(), 1U);
    // Comparing the contents shows that the unknown id left the file as it was, not just the list
    // in memory.
    EXPECT_EQ(testing::contentsOf(listFile()), before);

    ASSERT_TRUE(finishes([&](auto done) { model.removeAlwaysKeep(model.exclusions()[0].id, done); }));
    EXPECT_EQ(model.alert(), L::alert::alwaysKeepRemoved());
    EXPECT_TRUE(model.exclusions().empty());
    // Lifting protection takes a new scan.
    EXPECT_EQ(current(kept).itemClass, ItemClass::protected_);
}

// Takes one broken file through retry, add, remove and a new start. The steps build on each other:
// the file stays unreadable until startNewAlwaysKeepList, and the last call relies on the new list
// being readable.
TEST_F(AppModelAlwaysKeepTest, AnUnreadableListRefusesChangesUntilANewListIsStarted) {
    writeText(listFile(), "{ not json");
    ASSERT_TRUE(finishes([&](auto done) { model.retryAlwaysKeep(done); }));
    ASSERT_TRUE(model.exclusionProblem());
    EXPECT_EQ(model.alert(), L::alert::alwaysKeepStillUnreadable(*model.exclusionProblem()));
    EXPECT_EQ(model.pausedNotice(), L::model::exclusionsUnreadable());
    // Even a retry that fails applies protection once. The count is kept as the base for the
    // refused add below, which applies it once more, making two.
    const std::size_t protectionsAfterRetry = fixture.plugins->protectionsApplied.size();
    EXPECT_EQ(protectionsAfterRetry, 1U);

    ASSERT_TRUE(finishes([&](auto done) { model.addAlwaysKeep(model.realHomeDirectory() + "/Music", {}, done); }));
    // Only the start is compared, because the reason for the failed read follows it.
    EXPECT_TRUE(
        model.alertText()->starts_with("The exclusion could not be saved: The Always keep list could not be "
                                       "read, so it was not changed: "))
        << *model.alertText();
    EXPECT_TRUE(model.exclusions().empty());
    EXPECT_EQ(fixture.plugins->protectionsApplied.size(), protectionsAfterRetry + 1);
    // With a readable list an unknown id raises no alert; here the unreadable list is reported
    // whatever the id.
    ASSERT_TRUE(finishes([&](auto done) { model.removeAlwaysKeep(Uuid::random(), done); }));
    EXPECT_TRUE(model.alertText()->starts_with("It was not removed from Always keep: ")) << *model.alertText();

    ASSERT_TRUE(finishes([&](auto done) { model.startNewAlwaysKeepList(done); }));
    EXPECT_FALSE(model.exclusionProblem());
    EXPECT_FALSE(model.pausedNotice());
    std::vector<std::string> names;
    // The old file is set aside in the list's own folder under a name known only by its beginning,
    // so the folder is searched for it.
    for (const auto& entry : fs::directory_iterator(fs::path(listFile()).parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    const auto setAside = std::find_if(
        names.begin(), names.end(), [](const std::string& name) { return name.starts_with("exclusions-unreadable-"); });
    ASSERT_NE(setAside, names.end());
    EXPECT_EQ(model.alert(), L::alert::alwaysKeepNewListStarted(*setAside));
    // The unreadable text must survive unchanged, since starting a new list sets the old one aside
    // instead of discarding it.
    EXPECT_EQ(testing::contentsOf(fs::path(listFile()).parent_path() / *setAside), "{ not json");

    // The list is readable by now, so a second start is refused and gives the reason.
    ASSERT_TRUE(finishes([&](auto done) { model.startNewAlwaysKeepList(done); }));
    EXPECT_EQ(model.alertText(), "A new list was not started: exclusions.json can be read, so it was not set aside.");
}

TEST_F(AppModelAlwaysKeepTest, AListThatBecameReadableProtectsAtOnceWithoutAnAlert) {
    const std::string home = model.realHomeDirectory();
    const Candidate music = folderAt(home + "/Music");
    writeText(listFile(), "{ not json");
    ASSERT_TRUE(finishes([&](auto done) { model.retryAlwaysKeep(done); }));
    // Clears the alert left by the failed retry, so the check below sees only what the successful
    // one does.
    model.setAlert(std::nullopt);

    Exclusion entry{.id = Uuid::random(), .path = home + "/Music", .note = std::nullopt, .createdAt = {}};
    // Written in the encoding the store reads. The whole entry is compared afterwards, so its id,
    // path, missing note and date must all survive the round trip.
    writeText(listFile(), json::Encoder::shared().text(std::vector<Exclusion>{entry}));
    ASSERT_TRUE(finishes([&](auto done) { model.retryAlwaysKeep(done); }));
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.exclusionProblem());
    EXPECT_EQ(model.exclusions(), std::vector<Exclusion>{entry});
    // The candidate was in the results before the list became readable, so its protection comes
    // from the retry and not from a scan.
    EXPECT_EQ(current(music).itemClass, ItemClass::protected_);
}

TEST_F(AppModelAlwaysKeepTest, RulesInsideAFolderAreCountedOnceHoweverOftenProtectionIsApplied) {
    const std::string home = model.realHomeDirectory();
    const Candidate projects = folderAt(home + "/Projects");
    Candidate docker = testing::reviewCandidate({.name = "web", .source = "docker"});
    docker.kind = CandidateKind{CandidateKind::DockerContainer{"abc"}};
    // A container's location is a name, not a path, so no folder rule may touch it; the copy taken
    // below must still match after each round.
    docker.location = "web";
    model.updateResults([&](ScanResults& results) { results.update(docker); });
    const Candidate dockerBefore = current(docker);
    testAccess(model).setExclusions(
        {{.id = Uuid::random(), .path = home + "/Projects/a", .note = {}, .createdAt = {}},
         {.id = Uuid::random(), .path = home + "/Projects/b", .note = {}, .createdAt = {}}});

    // The second round meets a candidate that is already protected. Counts that added up would
    // show four rules, or the restriction twice, instead of one restriction counting two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        model.reapplyProtection();
        const Candidate now = current(projects);
        EXPECT_EQ(now.itemClass, ItemClass::protected_);
        EXPECT_TRUE(now.availableMethods.empty());
        EXPECT_FALSE(now.isRecommended);
        // The folder itself is not listed, only a and b inside it. It therefore keeps its own
        // protection value and gains a restriction that says why it cannot go.
        EXPECT_EQ(now.protection(), projects.protection());
        EXPECT_EQ(now.restrictions(), (std::vector<Restriction>{Restriction{Restriction::ContainsProtectedItems{2}}}));
        EXPECT_EQ(current(docker), dockerBefore);
    }
}

TEST_F(AppModelAlwaysKeepTest, ReapplyingOnEmptyResultsStillUpdatesThePluginCleaner) {
    // Refreshes are compared with a starting count, as building the model may already have caused
    // some.
    const int refreshes = fixture.plugins->selectableRefreshes;
    model.reapplyProtection();
    EXPECT_TRUE(model.results().candidates.empty());
    EXPECT_EQ(fixture.plugins->protectionsApplied.size(), 1U);
    EXPECT_EQ(fixture.plugins->selectableRefreshes, refreshes + 1);
}

}  // namespace
}  // namespace qm
