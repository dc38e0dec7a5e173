#include <gtest/gtest.h>

#include "app/model/ExecutionRun.h"
#include "support/DeletionMethods.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

PlanItem itemNamed(const std::string& name) {
    return testing::planItemOf(
        testing::inspectedPathCandidate("/home/fixture/" + name, "browserCaches", {testing::trash}), testing::trash);
}

ItemResult resultOf(const PlanItem& item, ItemOutcome outcome, Timestamp at) {
    return ItemResult{item.id, item.name, item.location, item.method, std::move(outcome), at, at};
}

const Timestamp runStart{std::chrono::seconds(1'700'000'000)};
const Timestamp later = runStart + std::chrono::seconds(5);

// A stream that ends without the engine's report still ends the run: what finished stands, every
// other item reads as cancelled and the run as cancelled.
TEST(ExecutionRun, AStreamEndingWithoutItsReportEndsAsCancelled) {
    const DeletionPlan plan = testing::planOf({itemNamed("a"), itemNamed("b"), itemNamed("c")});
    ExecutionRun run(std::make_shared<const DeletionPlan>(plan));
    const ItemResult first = resultOf(plan.items[0], {ItemOutcome::MovedToTrash{"/t/a"}}, runStart);
    run.apply({ExecutionEvent::Started{plan.id, 3}});
    EXPECT_TRUE(run.apply({ExecutionEvent::ItemStarted{plan.items[0]}}));
    EXPECT_EQ(run.progress().current, plan.items[0]);
    EXPECT_TRUE(run.apply({ExecutionEvent::ItemFinished{first}}));
    EXPECT_EQ(run.progress().current, std::nullopt);

    const ExecutionReport report = run.takeReport(later);

    EXPECT_EQ(report.planID, plan.id);
    EXPECT_TRUE(report.wasCancelled);
    ASSERT_EQ(report.results.size(), 3u);
    EXPECT_EQ(report.results[0], first);
    for (std::size_t index : {1u, 2u}) {
        EXPECT_EQ(report.results[index].id, plan.items[index].id);
        EXPECT_EQ(report.results[index].outcome, ItemOutcome{ItemOutcome::Cancelled{}});
        EXPECT_EQ(report.results[index].finishedAt, later);
    }
    EXPECT_EQ(report.startedAt, runStart);
    EXPECT_EQ(report.succeeded(), 1);
}

// The engine's own report is the run's, as it came.
TEST(ExecutionRun, TheEnginesReportIsKept) {
    const DeletionPlan plan = testing::planOf({itemNamed("a")});
    ExecutionRun run(std::make_shared<const DeletionPlan>(plan));
    ExecutionReport engineReport{.planID = plan.id, .planDigest = "digest"};
    engineReport.results = {resultOf(plan.items[0], ItemOutcome::skipped(LocalizedMessage::verbatim("No.")), runStart)};
    EXPECT_FALSE(run.apply({ExecutionEvent::Finished{engineReport}}));
    EXPECT_EQ(run.takeReport(later), engineReport);
}

// After Cancel Remaining the item in progress still ends with its events; the progress keeps
// saying the run is stopping.
TEST(ExecutionRun, StoppingSurvivesTheItemEventsAfterACancel) {
    const DeletionPlan plan = testing::planOf({itemNamed("a"), itemNamed("b")});
    ExecutionRun run(std::make_shared<const DeletionPlan>(plan));
    run.apply({ExecutionEvent::ItemStarted{plan.items[0]}});
    run.requestCancel();
    run.apply({ExecutionEvent::ItemFinished{resultOf(plan.items[0], {ItemOutcome::MovedToTrash{"/t/a"}}, runStart)}});
    EXPECT_TRUE(run.progress().cancelRequested);
    EXPECT_EQ(run.progress().results.size(), 1u);
}

}  // namespace
}  // namespace qm
