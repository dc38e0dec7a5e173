/*
 * Checks what the review of a deletion plan shows and whether it can be confirmed. Each test makes
 * its plan by hand, without a scan, and passes it with a fixture model to PlanReviewContent::of,
 * then compares the derived titles, notes and flags.
 */
#include "app/model/PlanReviewContent.h"

#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

// Makes one item for each method, in order, at paths of their own: two methods give /work/item0
// and /work/item1. Each candidate offers just the method its item uses.
DeletionPlan reviewedPlanOf(const std::vector<DeletionMethod>& methods) {
    std::vector<PlanItem> items;
    for (std::size_t index = 0; index < methods.size(); ++index) {
        const Candidate candidate =
            testing::inspectedPathCandidate("/work/item" + std::to_string(index), "browserCaches", {methods[index]});
        items.push_back(testing::planItemOf(candidate, methods[index]));
    }
    return testing::planOf(std::move(items));
}

TEST(PlanReviewContentTests, APlanOfTrashItemsShowsTheMethodWithoutAChoice) {
    testing::FixtureModel fixture;
    const DeletionPlan plan = reviewedPlanOf({testing::trash, testing::trash});
    const PlanReviewContent content = PlanReviewContent::of(*fixture.model, plan);
    EXPECT_FALSE(content.pluginTrashOnly);
    EXPECT_TRUE(content.showsMethod);
    // There is nothing to choose between, so the method appears with the single-method note
    // instead.
    EXPECT_FALSE(content.offersMethodChoice);
    EXPECT_TRUE(content.showsSingleMethodNote);
    EXPECT_EQ(content.method, DeletionMethod{DeletionMethod::MoveToTrash{}});
    EXPECT_TRUE(content.showsTrashNote);
    // The title carries the number of items, here 2.
    EXPECT_EQ(content.confirmTitle, L::plan::reviewButtonMoveToTrash(2));
    EXPECT_FALSE(content.confirmDestructive);
    EXPECT_TRUE(content.confirmEnabled);
    EXPECT_TRUE(content.leftOut.empty());
    EXPECT_FALSE(content.appsRunning);
    // The fixture's brake store starts without a brake, so there is no reason to show.
    EXPECT_FALSE(content.brakeReason);
}

TEST(PlanReviewContentTests, ItemsRemovedAtOnceMakeTheConfirmationDestructive) {
    testing::FixtureModel fixture;
    // A single permanent item is enough to drop the trash note, change the button's title and mark
    // it destructive.
    const DeletionPlan plan = reviewedPlanOf({testing::permanent});
    const PlanReviewContent content = PlanReviewContent::of(*fixture.model, plan);
    EXPECT_FALSE(content.showsTrashNote);
    EXPECT_EQ(content.confirmTitle, L::plan::reviewButtonDeletePermanently(1));
    EXPECT_TRUE(content.confirmDestructive);
}

TEST(PlanReviewContentTests, AnEmptyPlanCannotBeConfirmed) {
    testing::FixtureModel fixture;
    // This plan still has an id and a protection profile name; only its items are missing, and
    // that alone must disable the confirmation.
    const PlanReviewContent content = PlanReviewContent::of(*fixture.model, testing::planOf({}));
    EXPECT_FALSE(content.showsMethod);
    EXPECT_FALSE(content.showsSingleMethodNote);
    EXPECT_EQ(content.summary, L::plan::reviewSummaryEmpty());
    EXPECT_FALSE(content.confirmEnabled);
}

TEST(PlanReviewContentTests, LeftOutItemsSayWhereTheyLieRefusedFirst) {
    testing::FixtureModel fixture;
    DeletionPlan plan = reviewedPlanOf({testing::trash});
    // The second id names an app rather than a path, which leaves no place to show for it.
    plan.rejected = {{CandidateID{"path:/r1"}, "First", "Protected."}, {CandidateID{"app:x"}, "Second", "Gone."}};
    plan.droppedAsContained = {{CandidateID{"path:/r1/inner"}, "Inner", "Inside another item."}};
    const PlanReviewContent content = PlanReviewContent::of(*fixture.model, plan);
    // Two rejected items and one dropped as contained make 3.
    EXPECT_EQ(content.leftOutHeader, L::plan::reviewNotIncludedHeader(3));
    // The place comes from the id: "path:/r1" gives "/r1", whereas "app:x" gives an empty text.
    // Rejected items keep their order and come before the contained one.
    const std::vector<PlanReviewContent::LeftOut> expected = {
        {LocalizedMessage::verbatim("First"), "/r1", LocalizedMessage::verbatim("Protected.")},
        {LocalizedMessage::verbatim("Second"), "", LocalizedMessage::verbatim("Gone.")},
        {LocalizedMessage::verbatim("Inner"), "/r1/inner", LocalizedMessage::verbatim("Inside another item.")},
    };
    EXPECT_EQ(content.leftOut, expected);
    EXPECT_FALSE(content.hostRunning);
}

}  // namespace
}  // namespace qm
