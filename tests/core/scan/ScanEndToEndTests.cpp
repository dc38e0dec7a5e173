/*
 * Builds a small home folder on disk and runs one whole scan over it. Two folder sources go
 * through the coordinator, candidate factory, measurer and protection rules, and their events end
 * up in ScanResults. The tree has to be complete before the scan starts, because the assertions
 * look only at the final results.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/scan/ScanCoordinator.h"
#include "core/scan/ScanResults.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::folderSource;

TEST(ScanEndToEndTest, FixtureHomeThroughCoordinatorFactoryMeasurerAndProtection) {
    testing::FixtureTree tree;
    tree.file("home/Library/Caches/app/blob", 1000);
    tree.file("home/Library/Caches/app/more/blob2", 2000);
    tree.file("home/Library/Caches/tool/cert.pem", "secret");
    tree.file("home/Library/Caches/tool/data", 10);
    tree.folder("home/Library/Caches/empty/inner");
    const std::string homePath = tree.path("home").string();
    const ScanContext context = testing::makeContext(homePath);

    // Four folders are offered but only app and tool become candidates. The empty and the missing
    // folder add a coverage row each, which gives 2 candidates beside 4 rows.
    const auto results = testing::scanResults(
        {
            folderSource("developmentCaches", {"~/Library/Caches/app", "~/Library/Caches/empty"}),
            folderSource("browserCaches", {"~/Library/Caches/tool", "~/Library/Caches/missing"}),
        },
        context);

    ASSERT_TRUE(results.summary.has_value());
    EXPECT_EQ(results.summary->candidateCount, 2);
    EXPECT_EQ(results.summary->coverage.size(), 4u);
    EXPECT_TRUE(results.summary->failures.empty());
    EXPECT_EQ(results.completed.size(), 2u);

    // The sources name folders with "~", while candidate ids and coverage rows carry the expanded
    // absolute path.
    const auto& app = results.candidates.at(CandidateID{"path:" + homePath + "/Library/Caches/app"});
    EXPECT_TRUE(app.isRecommended);
    EXPECT_EQ(app.size.fileCount, 2);
    EXPECT_TRUE(results.isSelectable(app));

    const auto& tool = results.candidates.at(CandidateID{"path:" + homePath + "/Library/Caches/tool"});
    EXPECT_FALSE(tool.isRecommended);
    EXPECT_EQ(tool.restrictions(), (std::vector<Restriction>{{Restriction::ContainsProtectedItems{1}}}));
    EXPECT_FALSE(results.isSelectable(tool));

    std::map<std::string, std::size_t> statuses;
    // The number is the position of the alternative held in the status variant, so reordering
    // those alternatives changes the values expected below.
    for (const auto& row : results.coverage) statuses[row.path] = row.status.value.index();
    EXPECT_EQ(statuses.at(homePath + "/Library/Caches/missing"), 4u);  // not present
    EXPECT_EQ(statuses.at(homePath + "/Library/Caches/app"), 0u);      // scanned
}

}  // namespace
}  // namespace qm
