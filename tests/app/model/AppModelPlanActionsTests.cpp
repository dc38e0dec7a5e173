/*
 * Drives the actions offered on a plan that is already shown (quitting its running apps, switching
 * the removal method, checking it again) and compares the flow, alert and plan that result. The
 * tests put the shown review in place through testAccess instead of building it, so they can
 * choose its owners, restrictions and rejections freely. Quitting and checking again ends after
 * the call has returned, so those tests wait for the new review; switching the method and the
 * plugin plan's new check are read straight after the call. Quit requests, sleeps and the list of
 * running processes come from test doubles, so no real app is touched and no real time is spent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include <QTest>

#include "app/model/QuitStep.h"
#include "core/catalog/L.h"
#include "core/system/StaticProcessInspector.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

using testing::inspectedPathCandidate;

// Records the processes it is asked to quit; none of them ever quits.
class RecordingQuitRequester final : public AppQuitRequesting {
public:
    bool requestQuit(const std::string&, const RunningProcess& process) override {
        // Guards the list against calls from another thread. The tests read it without the lock,
        // but not before the new review has arrived, when the asking is over.
        const std::lock_guard lock(mutex);
        asked.push_back(process.pid);
        return false;
    }
    std::mutex mutex;
    std::vector<std::int32_t> asked;
};

// An owner known by one process name, with a fixed text as its action. The display name is set
// here, which shownRunning relies on when it dereferences it.
ProcessOwner host(std::string name, std::string process) {
    return ProcessOwner{
        std::move(name), {std::move(process)}, {}, {}, {}, {}, false, LocalizedMessage::verbatim("Quit it first.")};
}

// The restriction review showed for a running owner.
Restriction shownRunning(const ProcessOwner& owner, std::int32_t pid) {
    return Restriction{Restriction::RunningProcess{*owner.name, pid, owner.action}};
}

// Starts from a plain trash item and replaces its owners and soft restrictions, so a test can show
// an app as running whatever the process inspector reports.
PlanItem heldItem(const Candidate& candidate, std::vector<ProcessOwner> owners, std::vector<Restriction> shown) {
    PlanItem item = testing::planItemOf(candidate, testing::trash);
    item.owners = std::move(owners);
    item.softRestrictions = std::move(shown);
    return item;
}

// The members that the service lambdas use are declared before the fixture: they exist when the
// model is built and outlive it on destruction. The sleep service returns at once and just adds up
// what it was asked to wait, so five seconds of checks cost no time.
struct QuitFixture {
    std::shared_ptr<RecordingQuitRequester> requester = std::make_shared<RecordingQuitRequester>();
    std::chrono::milliseconds slept{0};
    int sleeps = 0;
    testing::ScriptedReinspection reinspection{
        [](const Candidate& candidate, const ScanContext&) { return candidate; }};
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      services.quitRequester = requester;
                                      services.sleep = [this](std::chrono::milliseconds duration) {
                                          slept += duration;
                                          ++sleeps;
                                      };
                                      services.reinspect = reinspection.function();
                                  }};
    AppModel& model = *fixture.model;
};

// Two hosts that never quit, one of them holding two items: each is asked once, 5 s of checks
// follow, and the alert names both in order before the plan is checked again.
TEST(AppModelPlanActions, HostsThatNeverQuitAreAskedOnceAndNamedAfterFiveSeconds) {
    QuitFixture quit;
    const ProcessOwner zeta = host("Zeta Synth", "zeta");
    const ProcessOwner alpha = host("Alpha Host", "alpha");
    // Both processes stay in this fixed list for the whole test, so each check finds them still
    // running.
    testAccess(quit.model)
        .setProcessInspector(std::make_shared<StaticProcessInspector>(
            std::vector<RunningProcess>{{40, 1, 0, "zeta", {}}, {50, 1, 0, "alpha", {}}}));
    const Candidate first = inspectedPathCandidate("/nowhere/presets", "browserCaches", {testing::trash});
    const Candidate second = inspectedPathCandidate("/nowhere/samples", "browserCaches", {testing::trash});

    quit.model.updateResults([&](ScanResults& results) {
        results.update(first);
        results.update(second);
    });
    testAccess(quit.model).setSelection(SelectionModel{{first.id, second.id}});
    // Zeta Synth's pid 40 appears on both items and pid 50 on the second alone. That makes three
    // restrictions but two requests, 40 and then 50.
    const DeletionPlan plan =
        testing::planOf({heldItem(first, {zeta}, {shownRunning(zeta, 40)}),
                         heldItem(second, {zeta, alpha}, {shownRunning(zeta, 40), shownRunning(alpha, 50)})});
    testAccess(quit.model).setFlow(PlanFlow{PlanFlow::Review{plan}});

    quit.model.quitAppsAndCheckAgain(plan);

    // Read before any event is processed: the count is that of the two selected items, and the old
    // review has already given way to the progress state.
    EXPECT_EQ(quit.model.flow(), (PlanFlow{PlanFlow::Preparing{2}}));
    const auto review = testing::awaitReview(quit.model);
    ASSERT_TRUE(review);
    // A different id proves that this is a newly built plan and not the one the test put in place.
    EXPECT_NE(review->plan.id, plan.id);
    EXPECT_EQ(quit.requester->asked, (std::vector<std::int32_t>{40, 50}));
    EXPECT_EQ(quit.sleeps, QuitStep::checks);
    EXPECT_EQ(quit.slept, std::chrono::milliseconds(5000));
    ASSERT_TRUE(quit.model.alert());
    // The names are in alphabetical order, not in the order of asking: Zeta Synth (pid 40) was
    // asked first, yet Alpha Host is named first.
    EXPECT_EQ(quit.model.alert()->english,
              "Alpha Host, Zeta Synth did not quit. Their items stay in the plan and are skipped if still running.");
}

TEST(AppModelPlanActions, APlanWithoutRunningOwnersIsCheckedAgainAtOnce) {
    QuitFixture quit;
    // No process runs, although the plan below still shows pid 40 as running. The empty request
    // list therefore shows that the current processes decide who is asked, not the restriction
    // kept in the plan.
    testAccess(quit.model).setProcessInspector(std::make_shared<StaticProcessInspector>(std::vector<RunningProcess>{}));
    const Candidate item = inspectedPathCandidate("/nowhere/presets", "browserCaches", {testing::trash});
    quit.model.updateResults([&](ScanResults& results) { results.update(item); });
    testAccess(quit.model).setSelection(SelectionModel{{item.id}});
    const ProcessOwner zeta = host("Zeta Synth", "zeta");
    const DeletionPlan plan = testing::planOf({heldItem(item, {zeta}, {shownRunning(zeta, 40)})});
    testAccess(quit.model).setFlow(PlanFlow{PlanFlow::Review{plan}});

    quit.model.quitAppsAndCheckAgain(plan);

    ASSERT_TRUE(testing::awaitReview(quit.model));
    EXPECT_TRUE(quit.requester->asked.empty());
    EXPECT_EQ(quit.sleeps, 0);
    EXPECT_EQ(quit.model.alert(), std::nullopt);
}

TEST(AppModelPlanActions, SwitchingTheMethodPlansTheSameIdsAgain) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const std::string home = model.user().homeDirectory;
    // Offers both methods, so the plan can go to permanent and back to trash without losing the
    // item.
    const Candidate either =
        inspectedPathCandidate(home + "/either", "browserCaches", {testing::trash, testing::permanent});
    const Candidate gone = inspectedPathCandidate(home + "/gone", "browserCaches", {testing::trash});
    model.updateResults([&](ScanResults& results) { results.update(either); });
    DeletionPlan plan = testing::planOf({heldItem(either, {}, {})});
    // This id is not stored in the results. Its old reason, "earlier", has to give way to the one
    // from the new planning, which shows that rejected ids are planned again too and not copied
    // over.
    plan.rejected.push_back(PlanRejection{gone.id, gone.name, LocalizedMessage::verbatim("earlier")});
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan, L::model::planNoteReviewOff()}});

    for (const DeletionMethod& method : {testing::permanent, testing::trash}) {
        // Copied, because the next call replaces the flow that this id is read from. On the second
        // pass it is the id of the plan made by the first.
        const Uuid before = std::get<PlanFlow::Review>(model.flow()->value).plan.id;
        model.setRemovalMethod(plan, method);
        const auto& review = std::get<PlanFlow::Review>(model.flow()->value);
        EXPECT_NE(review.plan.id, before);
        // The starting review carried a note, so the first pass shows that switching the method
        // clears it.
        EXPECT_EQ(review.note, std::nullopt);
        ASSERT_EQ(review.plan.items.size(), 1U);
        EXPECT_EQ(review.plan.items[0].method, method);
        ASSERT_EQ(review.plan.rejected.size(), 1U);
        EXPECT_EQ(review.plan.rejected[0].reason, L::planner::reasonNotInScanResults());
    }
}

TEST(AppModelPlanActions, APluginPlanIsOnlyMovedToTheTrashAndCheckedAgainByThePluginCleaner) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const DeletionPlan plan = testing::planOf({});
    // The workflow is set before the actions run, since it decides that the same calls treat this
    // plan as one of plugins.
    testAccess(model).setPlanWorkflow(PlanWorkflow::pluginCleaner);
    const PlanFlow shown{PlanFlow::Review{plan}};
    testAccess(model).setFlow(shown);

    // Trash is the method a plugin plan already has, so the flow stays equal to what was shown,
    // the plan's id included.
    model.setRemovalMethod(plan, testing::trash);
    EXPECT_EQ(model.flow(), shown);
    // Permanent removal is refused: the same plan stays on show and gains a note with the reason.
    model.setRemovalMethod(plan, testing::permanent);
    EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Review{plan, L::model::planNotePluginsTrashOnly()}}));

    // Checked again from the Plugin Cleaner's selection: a bundle no longer scanned is refused.
    const CandidateID gone = CandidateID::forKind(CandidateKind{CandidateKind::Path{"/gone.vst3"}});
    // The plan passed in has no items, so the one rejection below can come only from this
    // selection.
    fixture.plugins->selected = {gone};
    model.checkPlanAgain(plan);
    ASSERT_TRUE(model.flow());
    const auto& review = std::get<PlanFlow::Review>(model.flow()->value);
    EXPECT_EQ(model.planWorkflow(), PlanWorkflow::pluginCleaner);
    ASSERT_EQ(review.plan.rejected.size(), 1U);
    EXPECT_EQ(review.plan.rejected[0].id, gone);
    EXPECT_EQ(model.pluginPlanReview(), (PluginPlanReview{review.plan.id, 0}));
}

TEST(AppModelPlanActions, AnUnreadableStorePutsThePlanBackWithItsNotice) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    testAccess(model).setSettingsProblem(LocalizedMessage::verbatim("unreadable"));
    const DeletionPlan plan = testing::planOf({});
    // Three ways to act on a shown plan, each of which has to stop at the settings problem and
    // hand the plan back unchanged with the notice.
    const std::vector<std::function<void()>> actions{
        [&] { model.setRemovalMethod(plan, testing::permanent); },
        [&] { model.checkPlanAgain(plan); },
        [&] { model.quitAppsAndCheckAgain(plan); },
    };
    for (const auto& action : actions) {
        // Put back without a note before each action; otherwise the notice left by the previous
        // action would satisfy the check for the next one.
        testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
        action();
        EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Review{plan, L::model::settingsUnreadable()}}));
    }
}

}  // namespace
}  // namespace qm
