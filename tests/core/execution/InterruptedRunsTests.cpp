#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/InterruptedRuns.h"
#include "core/execution/SampleReports.h"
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

    AuditReport fallback;
    fallback.appVersion = "dev";
    fallback.protectionRuleCount = 114;
    const AuditReport report =
        InterruptedRuns::report(runs[1], std::nullopt, fallback, {}, testing::at("2026-03-02T09:00:00Z"));
    EXPECT_EQ(report.plan.id, last);
    EXPECT_EQ(report.protectionRuleCount, 114) << "the rules of the next start, when the run's were not kept";
    EXPECT_FALSE(report.execution.wasCancelled) << "nobody cancelled";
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

// A journal longer than any file read whole, a never-rotated history: the run cut short at its
// start and the one at its end are both found. The history is a hole, read as one line too long
// to be a record.
TEST(InterruptedRunsTest, AreFoundInAJournalOfAnyLength) {
    testing::FixtureTree tree;
    const std::string path = tree.path("journal.jsonl").string();
    const Uuid first = Uuid::random();
    const Uuid last = Uuid::random();
    ExecutionJournal journal(path);
    journal.appendRecord(startedLine(first));
    journal.appendResult(removedResult("early"));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + (300ull << 20));
    journal.appendRecord(startedLine(last));
    journal.appendResult(removedResult("late"));

    const std::vector<InterruptedRun> runs = InterruptedRuns::find(path);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].planID, first);
    EXPECT_EQ(runs[0].results, std::vector<ItemResult>{removedResult("early")});
    EXPECT_EQ(runs[1].planID, last);
    EXPECT_EQ(runs[1].results, std::vector<ItemResult>{removedResult("late")});
}

// A run of three items stopped in the second, with the draft of its report kept from its start:
// the report names every item with what became of it, counts the rules that were on, tells what
// recovery did inside the interrupted one, and never says it was cancelled.
TEST(InterruptedRunsTest, AReportFromTheDraftTellsEachItemsState) {
    const std::vector<SampleReports::Move> moves{
        {"cache", "/home/a/cache", "/home/a/.Trash/cache", FileIdentity{}, ByteCount{10}},
        {"node_modules", "/home/a/app/node_modules", "", FileIdentity{}, ByteCount{20}},
        {"build", "/home/a/app/build", "", FileIdentity{}, ByteCount{30}}};
    AuditReport draft = SampleReports::report(moves, testing::at("2026-03-01T09:00:00Z"), "sample");
    const ItemResult first = draft.execution.results[0];
    draft.execution = {};
    draft.notes.clear();
    draft.protectionRuleCount = 114;
    const InterruptedRun run{draft.plan.id, "d", testing::at("2026-03-01T09:00:00Z"), {first}};
    const std::vector<RecoveredEntry> recovered{{"/home/a/app/node_modules/lib/index.js", true, ""},
                                                {"/home/a/app/node_modules/lib", false, "/home/a/app/node_modules/lib"},
                                                {"/home/a/app/node_modules-other", false, "/x"}};

    const AuditReport report =
        InterruptedRuns::report(run, draft, AuditReport{}, recovered, testing::at("2026-03-02T09:00:00Z"));
    ASSERT_EQ(report.execution.results.size(), 3u);
    EXPECT_EQ(report.execution.results[0], first);
    EXPECT_EQ(report.execution.results[1].outcome, ItemOutcome::failed(L::exec::reasonInterrupted(1, 1)))
        << "only the entries inside the item count as its own";
    EXPECT_EQ(report.execution.results[2].outcome, ItemOutcome::skipped(L::exec::reasonNotReached()));
    EXPECT_EQ(report.execution.results[2].location, "/home/a/app/build");
    EXPECT_FALSE(report.execution.wasCancelled);
    EXPECT_EQ(report.execution.estimatedTrashedBytes, ByteCount{10});
    EXPECT_EQ(report.execution.recovered, recovered);
    const std::string text = report.plainText();
    for (const char* line : {"Protection profile 'Music Production' (114 rules)",
                             "Items attempted: 3 · succeeded 1 · partly 0 · failed 1 · skipped 1\n",
                             "| node_modules | /home/a/app/node_modules | FAILED: Interrupted: ",
                             "| build | /home/a/app/build | skipped: Not reached: "}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("cancelled"), std::string::npos) << text;
}

// A run that ended but could not write its report is found once the draft or the journal tells
// so, until a "reported" line closes it; the items a cancel left have no line and are cancelled.
TEST(InterruptedRunsTest, ARunThatEndedWithoutItsReportIsFoundUntilReported) {
    testing::FixtureTree tree;
    const std::string path = tree.path("journal.jsonl").string();
    ExecutionJournal journal(path);
    const Uuid drafted = Uuid::random();
    const Uuid told = Uuid::random();
    const Uuid plain = Uuid::random();
    for (const Uuid& plan : {drafted, told, plain}) {
        journal.appendRecord(startedLine(plan));
        journal.appendResult(removedResult(plan.text()));
        journal.appendRecord({{"event", "finished"}, {"plan", plan.text()}});
    }
    journal.appendRecord(InterruptedRuns::reportNotWritten(told));

    std::vector<InterruptedRun> runs = InterruptedRuns::find(path, {drafted});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].planID, drafted);
    EXPECT_TRUE(runs[0].ended);
    EXPECT_EQ(runs[0].results, std::vector<ItemResult>{removedResult(drafted.text())});
    EXPECT_EQ(runs[1].planID, told);
    EXPECT_TRUE(runs[1].ended);

    journal.appendRecord(InterruptedRuns::reported(drafted));
    journal.appendRecord(InterruptedRuns::reported(told));
    EXPECT_TRUE(InterruptedRuns::find(path, {drafted}).empty());
}

}  // namespace
}  // namespace qm
