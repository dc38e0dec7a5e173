#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/execution/AuditReportReader.h"
#include "core/execution/AuditReportWriter.h"
#include "support/FileContents.h"
#include "tests/core/execution/ExecutionEngineFixture.h"

namespace qm {
namespace {

// One removal run from plan to saved reports: the journal has its lines, the JSON file reads back
// as the report and the text file is its rendering.
TEST(AuditReportRun, ARunWritesItsJournalLinesAndBothReports) {
    testing::EngineFixture fixture;
    fixture.freeSpace->available = {5000, 9000};
    fixture.folder("Library/Caches/App");
    fixture.folder("Library/Caches/Kept");
    DeletionPlan plan;
    plan.id = Uuid::random();
    plan.items = {fixture.reviewedItem("Library/Caches/App"),
                  fixture.reviewedItem("Library/Caches/Kept", {DeletionMethod::PermanentDelete{}}, "paused")};
    plan.digest = DeletionPlan::computeDigest(plan.items);
    auto options = fixture.options();
    options.policy.cleanupBrake =
        CleanupBrake{std::nullopt, {{ProviderID{"paused"}, LocalizedMessage::verbatim("Paused.")}}};
    ExecutionEngine engine(fixture.services());
    const auto execution = engine.execute(plan, options, [](ExecutionEvent) {});

    const auto journal = testing::contentsOf(fixture.tree.path("journal.jsonl"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 4);  // started, two results, finished

    const AuditReport report{Uuid::random(), fixture.now, "dev", std::nullopt, plan, execution, "Test", 0, {}, {}};
    const AuditReportWriter writer{fixture.tree.path("data/Reports").string()};
    const auto files = writer.write(report);
    // Read back, the report is what the file says: messages as their English texts, whole seconds.
    const auto read = AuditReportReader::reports(writer.directory);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(json::Encoder::shared().text(read.front()), testing::contentsOf(files.json));
    EXPECT_EQ(read.front().id, report.id);
    const auto text = testing::contentsOf(files.text);
    EXPECT_EQ(text, report.plainText());
    EXPECT_NE(text.find("Items attempted: 2 · succeeded 1 · partly 0 · failed 0 · skipped 1\n"), std::string::npos);
    EXPECT_NE(text.find(" | Library/Caches/Kept | " + fixture.home +
                        "/Library/Caches/Kept | skipped: Paused. Nothing was removed.\n"),
              std::string::npos);
    EXPECT_NE(text.find("Measured free space: before 5.00 kB, after 9.00 kB, change +4.00 kB\n"), std::string::npos);
}

}  // namespace
}  // namespace qm
