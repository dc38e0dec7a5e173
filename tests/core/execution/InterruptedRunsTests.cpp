#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/execution/ExecutionJournal.h"
#include "core/execution/InterruptedRuns.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/IsoTime.h"

namespace qm {
namespace {

ExecutionJournal::Record startedLine(const Uuid& plan) {
    return {{"event", "started"}, {"plan", plan.text()}, {"digest", "d"}, {"at", "2026-03-01T09:00:00Z"}};
}

ItemResult removedResult(const std::string& name) {
    return ItemResult{CandidateID{"path:/a/" + name}, LocalizedMessage::verbatim(name), "/a/" + name,
                      DeletionMethod{DeletionMethod::PermanentDelete{}},
                      ItemOutcome{ItemOutcome::Removed{ByteCount{10}}}};
}

// Only the runs that never ended count, each with the results between its start and the next
// run's; lines that do not read are passed over, and closing a run leaves none to find.
TEST(InterruptedRunsTest, AreTheRunsWithoutAnEndEachWithItsOwnResults) {
    testing::FixtureTree tree;
    const std::string path = tree.path("journal.jsonl").string();
    EXPECT_TRUE(InterruptedRuns::find(path).empty()) << "no journal, no run";
    ExecutionJournal journal(path);
    const Uuid finished = Uuid::random();
    const Uuid cut = Uuid::random();
    const Uuid last = Uuid::random();
    journal.appendRecord(startedLine(finished));
    journal.appendResult(removedResult("done"));
    journal.appendRecord({{"event", "finished"}, {"plan", finished.text()}});
    journal.appendRecord(startedLine(cut));
    journal.appendResult(removedResult("one"));
    journal.appendRecord({{"event", "putBack"}, {"item", "x"}, {"result", "putBack"}});
    journal.appendRecord(startedLine(last));
    journal.appendResult(removedResult("two"));
    journal.appendRecord({{"event", "started"}, {"plan", "not an id"}});
    journal.appendResult(removedResult("of no run"));

    const std::vector<InterruptedRun> runs = InterruptedRuns::find(path);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].planID, cut);
    EXPECT_EQ(runs[0].startedAt, testing::at("2026-03-01T09:00:00Z"));
    EXPECT_EQ(runs[0].results, std::vector<ItemResult>{removedResult("one")});
    EXPECT_EQ(runs[1].planID, last);
    EXPECT_EQ(runs[1].results, std::vector<ItemResult>{removedResult("two")});

    const AuditReport report = InterruptedRuns::report(runs[1], {}, testing::at("2026-03-02T09:00:00Z"), "dev");
    EXPECT_EQ(report.plan.id, last);
    EXPECT_TRUE(report.execution.wasCancelled);
    EXPECT_EQ(report.execution.estimatedRemovedBytes, ByteCount{10});
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_TRUE(report.notes[0].starts_with("Interrupted:"));

    for (const InterruptedRun& run : runs) journal.appendRecord(InterruptedRuns::closing(run, 0, Timestamp{}));
    EXPECT_TRUE(InterruptedRuns::find(path).empty());
}

// A line cut inside a character (the disk filled during a write) is passed over like any line
// that does not read: the runs on either side of it are found.
TEST(InterruptedRunsTest, ALineCutInsideACharacterHidesNoRun) {
    testing::FixtureTree tree;
    const std::string path = tree.path("journal.jsonl").string();
    const Uuid before = Uuid::random();
    const Uuid after = Uuid::random();
    ExecutionJournal journal(path);
    journal.appendRecord(startedLine(before));
    journal.appendResult(removedResult("\xEC\x9D\xB4\xEB\xA6\x84"));
    const std::string whole = testing::contentsOf(path);
    tree.file("journal.jsonl", whole.substr(0, whole.find("\xEB") + 1));
    journal.appendRecord(startedLine(after));

    const std::vector<InterruptedRun> runs = InterruptedRuns::find(path);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].planID, before);
    EXPECT_TRUE(runs[0].results.empty());
    EXPECT_EQ(runs[1].planID, after);
}

}  // namespace
}  // namespace qm
