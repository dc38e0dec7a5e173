#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/ExecutionProgressView.h"
#include "app/ui/plansheet/PlanReview.h"
#include "app/ui/plansheet/ResultsView.h"
#include "core/fs/FileIdentityReading.h"
#include "core/measure/DirectoryMeasurer.h"
#include "support/DeletionMethods.h"
#include "support/qt/GuiStallDetector.h"
#include "tests/app/ui/support/PlanSheetSupport.h"

namespace qm {
namespace {

using testing::ShellFixture;

// The folders of the plan; each holds two small files. A thousand take 5 to 25 s with the
// sanitizers, as the machine's load goes.
constexpr int folderCount = 1000;
// Cancel Remaining is pressed once the bar shows this many items finished.
constexpr int cancelAfter = 600;

// How many items the run has moved to the Trash so far, as the disk says.
std::int64_t trashedSoFar(const std::string& home) {
    std::int64_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home + "/.Trash")) ++count;
    return count;
}

// The plan as a review leaves it: each folder's identity and inspected contents, to the Trash.
DeletionPlan reviewedFolders(ShellFixture& shell) {
    AppModel& model = shell.model();
    const ProtectionEngine protection = model.protection();
    DeletionPlan plan;
    plan.id = Uuid::random();
    for (int folder = 0; folder < folderCount; ++folder) {
        // Appended, not concatenated: g++ 12's optimiser misreads "f" + string as overlapping copies.
        std::string name("f");
        name.append(std::to_string(folder));
        const std::string path = shell.tree.file("home/Library/Caches/bulk/" + name + "/a", 100).parent_path().string();
        shell.tree.file("home/Library/Caches/bulk/" + name + "/b", 100);
        const MeasurementResult measured = DirectoryMeasurer{}.measure(
            path, MeasureOptions::standard(), nullptr,
            std::make_shared<DescendantPolicy>(protection.descendantPolicy(path, ContentRole::generic, {})), {}, false);
        PlanItem item{CandidateID{"path:" + path},
                      ProviderID("developmentCaches"),
                      CandidateKind{CandidateKind::Path{path}},
                      LocalizedMessage::verbatim(name),
                      path,
                      testing::trash};
        item.identity = lstatIdentity(path);
        item.reviewed = ReviewedContent::fromInspection(measured.inspection);
        item.estimatedBytes = ByteCount{8192};
        plan.items.push_back(std::move(item));
    }
    plan.digest = DeletionPlan::computeDigest(plan.items);
    plan.estimatedBytes = ByteCount{8192ULL * folderCount};
    return plan;
}

// A plan of many folders run from the sheet by the real engine: the bar follows each item,
// Cancel Remaining stops the run after the item in hand, the results count what happened, and
// the GUI thread never waits on the run.
TEST(PlanSheetLongWorkTest, ManyFoldersRunFromTheSheetAndStopWhenAsked) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    ShellFixture shell({.adjust = [&](Dependencies& services) { services.authenticator = authenticator; }});
    shell.showAndLaunch();
    const DeletionPlan plan = reviewedFolders(shell);
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
    ASSERT_NE(sheet.review(), nullptr);

    const auto started = std::chrono::steady_clock::now();
    testing::GuiStallDetector stalls;
    sheet.review()->confirmButton().click();
    std::set<int> barValues;
    int finishedAtCancel = -1;
    std::int64_t trashedAtCancel = -1;
    const std::string home = shell.model().user().homeDirectory;
    const bool ended = QTest::qWaitFor(
        [&] {
            if (ExecutionProgressView* view = sheet.progressView()) {
                barValues.insert(view->bar().value());
                if (finishedAtCancel < 0 && view->bar().value() >= cancelAfter) {
                    finishedAtCancel = view->bar().value();
                    view->cancelRemainingButton().click();
                    trashedAtCancel = trashedSoFar(home);
                    EXPECT_TRUE(view->stoppingLabel().isVisible());
                }
            }
            return sheet.resultsView() != nullptr;
        },
        300'000);
    // Two ticks more, so that a gap the results' arrival left is counted too.
    QTest::qWait(static_cast<int>(2 * testing::GuiStallDetector::tick.count()));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "run of %d folders from the sheet: %.1f s, longest GUI gap %lld ms\n", folderCount, seconds,
                 static_cast<long long>(stalls.longestGap().count()));
    ASSERT_TRUE(ended);
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
    EXPECT_GT(barValues.size(), 10u) << "the bar advanced item by item";

    const auto& done = std::get<PlanFlow::Done>(shell.model().flow()->value);
    const ExecutionReport& report = done.report;
    ASSERT_EQ(report.results.size(), static_cast<std::size_t>(folderCount));
    EXPECT_TRUE(report.wasCancelled);
    const auto cancelled = std::count_if(report.results.begin(), report.results.end(), [](const ItemResult& result) {
        return result.outcome.is<ItemOutcome::Cancelled>();
    });
    const std::int64_t attempted = folderCount - cancelled;
    ASSERT_GE(finishedAtCancel, cancelAfter);
    EXPECT_GE(attempted, finishedAtCancel);
    // The bar may trail the engine by the events still on their way; the disk does not.
    EXPECT_LE(attempted, trashedAtCancel + 1) << "only the item in hand finished after the cancel";
    EXPECT_EQ(report.succeeded(), attempted) << "every attempted folder went to the Trash";
    ResultsView& results = *sheet.resultsView();
    EXPECT_EQ(results.titleLabel().text(), "Stopped — remaining items were not touched");
    EXPECT_EQ(
        results.countsLabel().text(),
        QString("%1 succeeded · 0 partly · 0 skipped · 0 failed").arg(QLocale(QLocale::English).toString(attempted)));
}

}  // namespace
}  // namespace qm
