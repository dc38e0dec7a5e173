/*
 * Checks how AppModel::prunePlan drops review candidates from results, selection and plan, and
 * which method planRemovalMethod derives from a plan. The tests fill a FixtureModel through
 * addToResults and set selection and flow directly through testAccess, so no scan or confirmation
 * has to run first. The pruning tests use the same pair of candidates: one from hiddenHomeCleanup,
 * which must go, and one from browserCaches, which must stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

using testing::planItemOf;
using testing::planOf;

TEST(AppModelPlanPruningTest, TurningTheReviewOffTakesItsItemsOutOfResultsPlanAndSelection) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const auto candidates = testing::addToResults(
        model, {{.name = "cache", .source = "hiddenHomeCleanup"}, {.name = "Chrome", .source = "browserCaches"}});
    testAccess(model).setSelection(SelectionModel{{candidates[0].id, candidates[1].id}});
    const DeletionPlan plan = planOf({planItemOf(candidates[0], testing::trash)});
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
    // The test keeps its own pointer to the control, so it can still see the cancellation whatever
    // the model does with its copy.
    auto reviewControl = std::make_shared<ScanControl>();
    testAccess(model).setAdvancedReviewControl(reviewControl);

    model.prunePlan(L::model::planNoteReviewTurnedOff());

    EXPECT_TRUE(reviewControl->isCancelled());
    EXPECT_FALSE(model.results().candidates.contains(candidates[0].id));
    EXPECT_TRUE(model.results().candidates.contains(candidates[1].id));
    EXPECT_EQ(model.selection(), (SelectionModel{{candidates[1].id}}));
    ASSERT_TRUE(model.flow());
    const auto* review = std::get_if<PlanFlow::Review>(&model.flow()->value);
    ASSERT_NE(review, nullptr);
    // A plan that lost items counts as a different plan, so it must not keep the id of the one
    // first shown.
    EXPECT_NE(review->plan.id, plan.id);
    EXPECT_TRUE(review->plan.items.empty());
    // The item does not vanish without trace: it moves from the plan's items to its rejected list,
    // with a reason to show.
    ASSERT_EQ(review->plan.rejected.size(), 1U);
    EXPECT_EQ(review->plan.rejected[0].id, candidates[0].id);
    EXPECT_EQ(review->plan.rejected[0].reason, L::planner::reasonNotInScanResults());
    EXPECT_EQ(review->note, L::model::planNoteReviewTurnedOff());
}

TEST(AppModelPlanPruningTest, APlanWithoutReviewItemsOrNotUnderReviewStaysAsItIs) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const auto candidates = testing::addToResults(
        model, {{.name = "cache", .source = "hiddenHomeCleanup"}, {.name = "Chrome", .source = "browserCaches"}});
    // Each flow misses one condition for a rebuild: the first is under review but holds only the
    // browserCaches item, the second holds the review item but is already running.
    const std::vector<PlanFlow> flows{
        PlanFlow{PlanFlow::Review{planOf({planItemOf(candidates[1], testing::trash)})}},
        PlanFlow{PlanFlow::Running{ExecutionProgress{
            std::make_shared<const DeletionPlan>(planOf({planItemOf(candidates[0], testing::trash)}))}}},
    };
    for (const PlanFlow& flow : flows) {
        SCOPED_TRACE(flow.identity());
        testAccess(model).setFlow(flow);
        model.prunePlan(L::model::planNoteReviewTurnedOff());
        EXPECT_EQ(model.flow(), flow);
    }
    // The results are pruned even though neither flow changed, so the two effects of prunePlan do
    // not depend on each other.
    EXPECT_FALSE(model.results().candidates.contains(candidates[0].id));
}

TEST(AppModelPlanPruningTest, ARebuiltPlanKeepsTheTrashOrPermanentChoice) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    testing::ReviewRow both{.name = "either way"};
    const auto candidates =
        testing::addToResults(model, {{.name = "trash only"}, both, {.name = "docker", .information = true}});
    Candidate eitherWay = testing::reviewCandidate(both);
    // Only this candidate offers a real choice between methods, so the stored copy is updated to
    // match the one put in the plan.
    eitherWay.availableMethods = {testing::trash, testing::permanent};
    model.updateResults([&](ScanResults& results) { results.update(eitherWay); });

    // The first item says trash and the second permanent; the answer is permanent, so the plan's
    // first item does not simply decide.
    EXPECT_EQ(model.planRemovalMethod(
                  planOf({planItemOf(candidates[0], testing::trash), planItemOf(eitherWay, testing::permanent)})),
              testing::permanent);
    // The information item comes first and says trash, yet the method is taken from the item after
    // it.
    EXPECT_EQ(model.planRemovalMethod(
                  planOf({planItemOf(candidates[2], testing::trash), planItemOf(candidates[0], testing::permanent)})),
              testing::permanent);
    // With nothing but an information item there is no choice to carry over, and the result is
    // empty.
    EXPECT_FALSE(model.planRemovalMethod(planOf({planItemOf(candidates[2], testing::trash)})));
}

}  // namespace
}  // namespace qm
