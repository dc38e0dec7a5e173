#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QTest>

#include "app/model/AppModel.h"
#include "core/fs/FileIdentityReading.h"
#include "core/measure/DirectoryMeasurer.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// Enough items that a cost per item growing with the run would show, few enough that the run
// ends well within a minute under the sanitizers on a loaded machine.
constexpr int folderCount = 400;

// A folder as a review leaves it for permanent removal: its identity and its contents inspected
// under the model's protection.
PlanItem reviewedFolder(const std::string& path, const ProtectionEngine& protection) {
    auto judging = std::make_shared<DescendantPolicy>(protection.descendantPolicy(path, ContentRole::generic, {}));
    const MeasurementResult measured =
        DirectoryMeasurer{}.measure(path, MeasureOptions::standard(), nullptr, std::move(judging), {}, false);
    PlanItem item;
    item.id = CandidateID{"path:" + path};
    item.providerID = ProviderID("developmentCaches");
    item.kind = CandidateKind{CandidateKind::Path{path}};
    item.name = LocalizedMessage::verbatim(path.substr(path.rfind('/') + 1));
    item.location = path;
    item.method = testing::permanent;
    item.identity = lstatIdentity(path);
    item.reviewed = ReviewedContent::fromInspection(measured.inspection);
    return item;
}

// Folders of a few entries each under the home's caches, all planned.
DeletionPlan reviewedFolders(testing::FixtureTree& tree, const AppModel& model) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    const ProtectionEngine protection = model.protection();
    for (int folder = 0; folder < folderCount; ++folder) {
        const std::string rel = "home/Library/Caches/run/cache" + std::to_string(folder);
        tree.file(rel + "/a", 200);
        tree.file(rel + "/sub/b", 200);
        plan.items.push_back(reviewedFolder(tree.path(rel).string(), protection));
    }
    plan.digest = DeletionPlan::computeDigest(plan.items);
    return plan;
}

int foldersLeft(const DeletionPlan& plan) {
    int left = 0;
    for (const PlanItem& item : plan.items) left += std::filesystem::exists(item.location) ? 1 : 0;
    return left;
}

// A run of many folders through the model: the sheet follows every item, and Cancel Remaining
// midway stops the run after the item in progress; the rest stay on the disk.
TEST(AppModelLongRunTest, ARunShowsEachItemAndStopsAfterTheCurrentOneWhenCancelled) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    testing::FixtureModel fixture(nullptr, [&](Dependencies& services) { services.authenticator = authenticator; });
    AppModel& model = *fixture.model;
    const DeletionPlan plan = reviewedFolders(fixture.tree, model);

    // The number of results each progress the sheet was given held; each is the plan's prefix.
    std::vector<std::size_t> shown;
    bool inPlanOrder = true;
    QObject::connect(&model, &AppModel::runProgressChanged, [&] {
        const auto* running = model.flow() ? std::get_if<PlanFlow::Running>(&model.flow()->value) : nullptr;
        if (running == nullptr) return;
        const std::vector<ItemResult>& results = running->progress.results;
        for (std::size_t index = shown.empty() ? 0 : shown.back(); index < results.size(); ++index) {
            inPlanOrder = inPlanOrder && results[index].id == plan.items[index].id;
        }
        shown.push_back(results.size());
    });
    const auto started = std::chrono::steady_clock::now();
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
    model.confirmPlan(plan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && shown.back() >= folderCount / 2; }, 120'000))
        << "results shown: " << (shown.empty() ? 0 : shown.back());
    model.cancelRemaining();
    const int goneAtCancel = folderCount - foldersLeft(plan);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.flow() && std::holds_alternative<PlanFlow::Done>(model.flow()->value); }, 60'000));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const ExecutionReport& report = std::get<PlanFlow::Done>(model.flow()->value).report;
    ASSERT_EQ(report.results.size(), plan.items.size());
    EXPECT_TRUE(report.wasCancelled);
    const auto removed = report.succeeded();
    EXPECT_GE(removed, goneAtCancel);
    EXPECT_LE(removed, goneAtCancel + 1) << "only the item in progress ends after Cancel Remaining";
    for (std::size_t index = 0; index < report.results.size(); ++index) {
        const bool cancelled = std::holds_alternative<ItemOutcome::Cancelled>(report.results[index].outcome.value);
        EXPECT_EQ(cancelled, static_cast<std::int64_t>(index) >= removed) << index;
    }
    EXPECT_EQ(foldersLeft(plan), folderCount - removed);
    // Every item that ran reached the sheet, in plan order, before the outcome.
    EXPECT_TRUE(inPlanOrder);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(static_cast<std::int64_t>(shown.back()), removed);
    std::printf("%d folders: %lld removed in %.1f s; the sheet was shown %zu progress values\n", folderCount,
                static_cast<long long>(removed), std::chrono::duration<double>(elapsed).count(), shown.size());
}

}  // namespace
}  // namespace qm
