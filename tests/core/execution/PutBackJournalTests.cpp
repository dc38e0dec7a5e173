/*
 * Checks the journal lines that record put back attempts, the dates read from them, and the
 * reading of saved reports from a folder. An attempt becomes a record, the journal appends it as a
 * line, and the date lookup goes through the file and maps item ids to times. Lines that are
 * damaged or tell of a refusal must add nothing to that map and hide no other line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "core/execution/AuditReportReader.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/PutBackJournal.h"
#include "core/execution/SampleReports.h"
#include "support/FixtureTree.h"
#include "support/IsoTime.h"

namespace qm {
namespace {

using testing::at;

// The id of this item is the report id, a slash and the candidate id, so changing the candidate
// alone gives a second item of the same report.
TrashedItem trashedItem() {
    TrashedItem item;
    item.reportID = *Uuid::parse("0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B");
    item.candidateID = CandidateID{"path:/Users/a/x"};
    item.originalPath = "/Users/a/x";
    item.trashPath = "/Users/a/.Trash/x";
    return item;
}

TEST(PutBackJournalRecord, TellsTheResultAndTheTimeOfOneAttempt) {
    const auto item = trashedItem();
    EXPECT_EQ(PutBackJournal::record(item, std::nullopt, at("2026-03-01T09:15:00Z")),
              (ExecutionJournal::Record{{"event", "putBack"},
                                        {"item", "0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B/path:/Users/a/x"},
                                        {"from", "/Users/a/.Trash/x"},
                                        {"to", "/Users/a/x"},
                                        {"result", "putBack"},
                                        {"at", "2026-03-01T09:15:00Z"}}));
    // A state means the attempt was refused, and its explanation follows "refused: "; no state
    // means the item was moved.
    EXPECT_EQ(PutBackJournal::record(item, PutBackState{PutBackState::Changed{}}, Timestamp{}).at("result"),
              "refused: Something else is at its place in the Trash now.");
    // Found back in place already: nothing was moved, so the attempt is no put back.
    EXPECT_EQ(PutBackJournal::record(item, PutBackState{PutBackState::BackInPlace{}}, Timestamp{}).at("result"),
              "refused: It is back in the folder it came from.");
}

TEST(PutBackJournalDates, TheLastSuccessfulRecordOfEachItemCounts) {
    testing::FixtureTree tree;
    // A missing journal and an empty one both give no dates rather than an error.
    EXPECT_TRUE(PutBackJournal::putBackDates(tree.path("missing.jsonl").string()).empty());
    tree.file("empty.jsonl", "");
    EXPECT_TRUE(PutBackJournal::putBackDates(tree.path("empty.jsonl").string()).empty());

    // Written through the journal, so the lines are exactly those a run leaves.
    const auto path = tree.path("journal.jsonl").string();
    ExecutionJournal journal(path);
    const auto item = trashedItem();
    auto other = item;
    other.candidateID = CandidateID{"path:/Users/a/y"};
    ASSERT_TRUE(journal.appendRecord(PutBackJournal::record(item, std::nullopt, at("2026-03-05T00:00:00Z"))));
    ASSERT_TRUE(journal.appendRecord({{"event", "started"}, {"plan", "p"}}));
    {
        // The block closes the stream, which flushes it, before the journal appends again;
        // otherwise the raw lines could land after the later records.
        std::ofstream raw(path, std::ios::app);
        raw << "[1, 2]\n{broken\n\n";
        // These lines name the other item, which has no good record, so accepting either one would
        // show as a second entry in the map. The first has a time that does not parse, the second
        // has none.
        raw << R"({"event":"putBack","item":")" << other.id() << R"(","result":"putBack","at":"yesterday"})"
            << "\n";
        raw << R"({"event":"putBack","item":")" << other.id() << R"(","result":"putBack"})"
            << "\n";
        // An item that is a number and not text is passed over as well.
        raw << R"({"event":"putBack","item":7,"result":"putBack","at":"2026-03-01T00:00:00Z"})"
            << "\n";
    }
    // A refused attempt leaves no date, although its own time is valid.
    ASSERT_TRUE(journal.appendRecord(
        PutBackJournal::record(other, PutBackState{PutBackState::Changed{}}, at("2026-03-06T00:00:00Z"))));
    // The order in the file decides, not the time: this record is dated 2 March and still replaces
    // the earlier line's 5 March.
    ASSERT_TRUE(journal.appendRecord(PutBackJournal::record(item, std::nullopt, at("2026-03-02T00:00:00Z"))));
    EXPECT_EQ(PutBackJournal::putBackDates(path),
              (std::map<std::string, Timestamp>{{item.id(), at("2026-03-02T00:00:00Z")}}));

    // Only the leading 0xFF byte spoils this record; without it, item "i" would have a date.
    tree.file("latin1.jsonl",
              "\xff" + ExecutionJournal::line(
                           R"({"event":"putBack","item":"i","result":"putBack","at":"2026-03-01T00:00:00Z"})"));
    EXPECT_TRUE(PutBackJournal::putBackDates(tree.path("latin1.jsonl").string()).empty());
}

// A line that is not UTF-8 (cut inside a character by a full disk) hides only itself.
TEST(PutBackJournalDates, ALineThatIsNotUtf8HidesNoOtherDate) {
    testing::FixtureTree tree;
    const auto path = tree.path("journal.jsonl").string();
    ExecutionJournal journal(path);
    auto other = trashedItem();
    other.candidateID = CandidateID{"path:/Users/a/y"};
    ASSERT_TRUE(journal.appendRecord(PutBackJournal::record(trashedItem(), std::nullopt, at("2026-03-05T00:00:00Z"))));
    {
        // The record is complete JSON but for two bytes of a three-byte character inside "name".
        // It sits between two good records, so both the line before it and the one after it are
        // shown to survive.
        std::ofstream raw(path, std::ios::app);
        raw << R"({"event":"putBack","item":"cut","result":"putBack","at":"2026-03-01T00:00:00Z","name":")"
            << "\xEC\x9D"
            << "\"}\n";
    }
    ASSERT_TRUE(journal.appendRecord(PutBackJournal::record(other, std::nullopt, at("2026-03-06T00:00:00Z"))));
    EXPECT_EQ(PutBackJournal::putBackDates(path),
              (std::map<std::string, Timestamp>{{trashedItem().id(), at("2026-03-05T00:00:00Z")},
                                                {other.id(), at("2026-03-06T00:00:00Z")}}));
}

TEST(AuditReportReaderTest, ReadsOnlyReportsFromLowerCaseJsonFiles) {
    testing::FixtureTree tree;
    // A folder that does not exist yet gives an empty list.
    EXPECT_TRUE(AuditReportReader::reports(tree.path("Reports").string()).empty());

    const auto report = SampleReports::report({}, at("2026-03-01T09:00:00Z"), "n");
    const auto text = json::Encoder::shared().text(report);
    // Four files hold the same report text and two are read, so good content is not enough: the
    // file name counts too. The last two have a fitting name, but one is JSON of another shape and
    // one is no JSON, and neither stops the reading.
    tree.file("Reports/a.json", text);
    tree.file("Reports/.hidden.json", text);
    tree.file("Reports/b.JSON", text);
    tree.file("Reports/c.txt", text);
    tree.file("Reports/d.json", R"({"event": "putBack"})");
    tree.file("Reports/e.json", "not json");
    const auto reports = AuditReportReader::reports(tree.path("Reports").string());
    EXPECT_EQ(reports, (std::vector<AuditReport>{report, report}));
}

}  // namespace
}  // namespace qm
