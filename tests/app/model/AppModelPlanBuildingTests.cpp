/*
 * Follows a plan from the selection to its review: the selected items are checked again, the
 * results take in what was found, and the planner accepts or rejects each id. The tests store
 * candidates, select their ids, open the review and wait for it, since the build goes on after the
 * call has returned. A scripted re-inspection records its calls and can hold one of them, which
 * lets a test drop a candidate, start a newer build or close the sheet while an older build is
 * still under way.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

using testing::inspectedPathCandidate;

// The candidate's id is derived from its kind: image "x" gets the id text "docker.image:x", which
// the order test relies on.
Candidate dockerImage(const std::string& id) {
    CandidateFields fields;
    fields.providerID = "docker";
    fields.name = LocalizedMessage::verbatim(id);
    fields.kind = CandidateKind{CandidateKind::DockerImage{id}};
    fields.availableMethods = {DeletionMethod{DeletionMethod::DockerRemoveImage{}}};
    return Candidate(std::move(fields));
}

// Stores the whole list within one update of the results.
void storeCandidates(AppModel& model, const std::vector<Candidate>& candidates) {
    model.updateResults([&](ScanResults& results) {
        for (const Candidate& candidate : candidates) results.update(candidate);
    });
}

// Gives a pointer into the plan's own list, valid while that plan lives and its list is unchanged,
// or null when the id was not rejected.
const PlanRejection* rejectionOf(const DeletionPlan& plan, const CandidateID& id) {
    for (const PlanRejection& rejection : plan.rejected) {
        if (rejection.id == id) return &rejection;
    }
    return nullptr;
}

// A fixture home's selection: the items still in the results are checked again in the order of
// their ids' texts, and the one a rescan dropped is refused by the plan.
TEST(AppModelPlanBuilding, ChecksTheSelectionAgainInTextOrderAndRefusesWhatLeftTheResults) {
    testing::ScriptedReinspection reinspection;
    testing::FixtureModel fixture(nullptr,
                                  [&](Dependencies& services) { services.reinspect = reinspection.function(); });
    AppModel& model = *fixture.model;
    fixture.tree.file("home/b/cache.bin", std::string(100, 'x'));
    const std::string home = model.user().homeDirectory;
    const Candidate b = inspectedPathCandidate(home + "/b", "browserCaches", {testing::trash});
    const Candidate image = dockerImage("x");
    // Built from its text alone and not stored, so it stands for an item that was selected before
    // a rescan dropped it.
    const CandidateID gone{"path:" + home + "/gone"};
    storeCandidates(model, {b, image});
    testAccess(model).setSelection(SelectionModel{{b.id, image.id, gone}});

    model.openPlanReview();

    // Counts the selected ids, so the missing one is included: three here, though two items are
    // checked again below.
    EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Preparing{3}}));
    EXPECT_EQ(model.planWorkflow(), PlanWorkflow::roomfind);
    const auto review = testing::awaitReview(model);
    ASSERT_TRUE(review);
    // The image was stored and selected after the folder but is checked first, because
    // "docker.image:x" sorts before "path:". The missing id is not inspected at all.
    EXPECT_EQ(reinspection.calls(), (std::vector<std::string>{"docker.image:x", "path:" + home + "/b"}));
    const PlanRejection* refused = rejectionOf(review->plan, gone);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->reason.english, "No longer in the scan results.");
    EXPECT_EQ(review->note, std::nullopt);
}

// Without an enabled helper an item removed as root comes back saying it needs the helper, and
// nothing is asked of the helper.
TEST(AppModelPlanBuilding, AnItemForTheHelperIsNotInspectedAsRootWhenTheHelperIsOff) {
    auto helper = std::make_shared<testing::CountingHelper>();
    testing::FixtureModel fixture(nullptr, [&](Dependencies& services) { services.helper = helper; });
    AppModel& model = *fixture.model;
    fixture.tree.folder("home/root-owned");
    // Removal as root is the single method offered, so there is no other way to delete this item
    // that would make the helper unnecessary.
    const Candidate item = inspectedPathCandidate(model.user().homeDirectory + "/root-owned", "browserCaches",
                                                  {DeletionMethod{DeletionMethod::PrivilegedDelete{}}});
    storeCandidates(model, {item});
    testAccess(model).setSelection(SelectionModel{{item.id}});

    model.openPlanReview();

    ASSERT_TRUE(testing::awaitReview(model));
    const Restriction needsHelper{Restriction::NotDeletableHere{L::core::provider::reinspectNeedsHelper()}};
    // The restriction is looked for in the stored candidate, which shows that the outcome of the
    // check reached the results and not just the plan.
    const auto& restrictions = model.results().candidates.at(item.id).restrictions();
    EXPECT_NE(std::find(restrictions.begin(), restrictions.end(), needsHelper), restrictions.end());
    // The model has to ask whether the helper is enabled, possibly more than once, but must not
    // send it a request after learning that it is off.
    EXPECT_GE(helper->enabledAsks.load(), 1);
    EXPECT_EQ(helper->requests.load(), 0);
}

// What re-inspection found replaces the stored candidate, except for an item of the hidden-folder
// review while that review is off.
TEST(AppModelPlanBuilding, TheResultsTakeTheCheckedCandidateUnlessItsReviewIsOff) {
    // The first two cases differ only in the switch. The third shows that an item from another
    // source takes the checked candidate even with the switch off.
    const struct Case {
        ProviderID source;
        bool reviewOn;
        bool takesChecked;
    } cases[] = {
        {"hiddenHomeCleanup", false, false}, {"hiddenHomeCleanup", true, true}, {"browserCaches", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.rawValue + (c.reviewOn ? " on" : " off"));
        // Returns a copy with a changed summary and the same id, so the summary tells whether the
        // stored candidate was replaced.
        testing::ScriptedReinspection reinspection([](const Candidate& candidate, const ScanContext&) {
            Candidate checked = candidate;
            checked.summary = LocalizedMessage::verbatim("checked again");
            return checked;
        });
        testing::FixtureModel fixture(nullptr,
                                      [&](Dependencies& services) { services.reinspect = reinspection.function(); });
        AppModel& model = *fixture.model;
        AppSettings settings = model.settings();
        settings.scope.includeAdvancedReview = c.reviewOn;
        testAccess(model).setSettings(settings);
        const Candidate item = inspectedPathCandidate("/nowhere/cache", c.source, {testing::trash});
        storeCandidates(model, {item});
        testAccess(model).setSelection(SelectionModel{{item.id}});

        model.openPlanReview();

        ASSERT_TRUE(testing::awaitReview(model));
        // Holds in all three cases: with its review off the item is still inspected, and just the
        // storing of the outcome is left out.
        EXPECT_EQ(reinspection.callCount(), 1U);
        EXPECT_EQ(model.results().candidates.at(item.id).summary.english == "checked again", c.takesChecked);
    }
}

// A build whose re-inspection of `item` waits until the test lets it go.
struct HeldBuild {
    // Declared before the fixture, whose services call into it, so it is ready when the model is
    // built and is destroyed after the model.
    testing::ScriptedReinspection reinspection{
        [](const Candidate& candidate, const ScanContext&) { return candidate; }};
    testing::FixtureModel fixture{nullptr,
                                  [this](Dependencies& services) { services.reinspect = reinspection.function(); }};
    AppModel& model = *fixture.model;
    Candidate item = inspectedPathCandidate("/nowhere/held", "browserCaches", {testing::trash});
    Candidate other = inspectedPathCandidate("/nowhere/other", "browserCaches", {testing::trash});

    // The hold is set before the review opens, or the call could slip through. Waiting for the
    // first call ensures that the build is really under way when a test starts to interfere.
    // EXPECT is used because a fatal assertion cannot return from a constructor.
    HeldBuild() {
        storeCandidates(model, {item, other});
        testAccess(model).setSelection(SelectionModel{{item.id}});
        reinspection.hold(item.id.rawValue);
        model.openPlanReview();
        EXPECT_TRUE(QTest::qWaitFor([&] { return reinspection.callCount() > 0; }, 30'000));
    }
    // Lets the held call go and gives its result time to come back and its build to end.
    void releaseAndSettle() {
        int changes = 0;
        QObject::connect(&model, &AppModel::resultsChanged, [&changes] { ++changes; });
        reinspection.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 30'000));
        // The changed results show that the held outcome came back, but the build may end a little
        // later. The extra wait gives a wrongly replaced or reopened flow time to appear before
        // the caller compares it.
        QTest::qWait(100);
    }
};

TEST(AppModelPlanBuilding, ACandidateDroppedWhileItIsCheckedIsNotBroughtBack) {
    HeldBuild build;
    // Removed while its check is held, so the outcome arrives for an id that the results no longer
    // contain. It must not be stored again, and the plan has to reject the id.
    build.model.updateResults([&](ScanResults& results) { results.remove(std::vector<CandidateID>{build.item.id}); });
    build.reinspection.release();

    const auto review = testing::awaitReview(build.model);
    ASSERT_TRUE(review);
    EXPECT_FALSE(build.model.results().candidates.contains(build.item.id));
    ASSERT_NE(rejectionOf(review->plan, build.item.id), nullptr);
}

TEST(AppModelPlanBuilding, AnOlderBuildNeverReplacesANewerPlan) {
    HeldBuild build;
    // The hold applies to the first item's id, so this second build runs through and shows its
    // plan while the first is still waiting.
    testAccess(build.model).setSelection(SelectionModel{{build.other.id}});
    build.model.openPlanReview();
    const auto newer = testing::awaitReview(build.model);
    ASSERT_TRUE(newer);
    ASSERT_EQ(newer->plan.items.size(), 1U);
    EXPECT_EQ(newer->plan.items[0].id, build.other.id);

    build.releaseAndSettle();
    // Compares the whole review, so a late result may change neither the plan nor its note.
    EXPECT_EQ(build.model.flow(), (PlanFlow{*newer}));
}

TEST(AppModelPlanBuilding, ASheetClosedDuringTheBuildStaysClosed) {
    HeldBuild build;
    // An empty flow is the closed sheet. The build that is still running must not open it again
    // when it ends.
    testAccess(build.model).setFlow(std::nullopt);
    build.releaseAndSettle();
    EXPECT_EQ(build.model.flow(), std::nullopt);
}

TEST(AppModelPlanBuilding, AnUnreadableStoreOnlyShowsItsNotice) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const Candidate item = inspectedPathCandidate("/nowhere/cache", "browserCaches", {testing::trash});
    storeCandidates(model, {item});
    testAccess(model).setSelection(SelectionModel{{item.id}});
    testAccess(model).setExclusionProblem(LocalizedMessage::verbatim("unreadable"));

    model.openPlanReview();

    // The build does not start at all: no progress state appears, the notice comes as an alert,
    // and the selection is kept so the user need not choose again.
    EXPECT_EQ(model.flow(), std::nullopt);
    EXPECT_EQ(model.alert(), L::model::exclusionsUnreadable());
    EXPECT_EQ(model.selection(), (SelectionModel{{item.id}}));
}

}  // namespace
}  // namespace qm
