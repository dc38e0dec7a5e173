#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/execution/AuditReportReader.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/SampleReports.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/IsoTime.h"
#include "support/PrivateMount.h"
#include "support/VolumeFilling.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A finished report of `count` items moved to the Trash from paths of about `pathBytes` bytes.
AuditReport longReport(std::size_t count, std::size_t pathBytes) {
    std::vector<SampleReports::Move> moves;
    const std::string folder = "/home/someone/" + std::string(pathBytes / 2, 'd') + "/";
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = std::to_string(index) + std::string(pathBytes / 2, 'n');
        moves.push_back({name, folder + name, "/home/someone/.Trash/" + name, FileIdentity{}, ByteCount{4096}});
    }
    return SampleReports::report(moves, testing::at("2026-03-01T09:00:00Z"), "sample");
}

// The report as it began: its plan, no results.
AuditReport draftOf(const AuditReport& report) {
    AuditReport draft = report;
    draft.execution = {};
    draft.notes.clear();
    return draft;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The room is what the report holds: however long the paths, the finished report takes no more
// than was kept for it before the run.
TEST(AuditReportRoomTest, KeepsRoomForTheReportWhateverItsPaths) {
    for (const auto& [count, pathBytes] :
         std::vector<std::pair<std::size_t, std::size_t>>{{1, 20}, {500, 600}, {200, 3000}}) {
        const AuditReport report = longReport(count, pathBytes);
        EXPECT_LE(json::Encoder::shared().text(report).size(), AuditReportRoom::likelyJsonSize(draftOf(report)))
            << count << " × " << pathBytes;
        EXPECT_LE(report.plainText().size(), AuditReportRoom::likelyTextSize(draftOf(report)))
            << count << " × " << pathBytes;
    }
}

// Written into its room, the report has the writer's two names and reads back; nothing of the
// room stays.
TEST(AuditReportRoomTest, TakesTheReportUnderItsNames) {
    testing::FixtureTree tree;
    const std::string reports = tree.path("Reports").string();
    const AuditReport report = longReport(3, 40);
    std::optional<AuditReportRoom> room = AuditReportRoom::reserve(reports, draftOf(report));
    ASSERT_TRUE(room);
    const AuditReportWriter::Files files = room->write(report);
    EXPECT_EQ(files.json, reports + "/" + AuditReportWriter::baseName(report) + ".json");
    EXPECT_EQ(testing::contentsOf(files.text), report.plainText());
    EXPECT_EQ(AuditReportReader::reports(reports), std::vector<AuditReport>{report});
    EXPECT_EQ(namesIn(reports), (std::vector<std::string>{AuditReportWriter::baseName(report) + ".json",
                                                          AuditReportWriter::baseName(report) + ".txt"}));
    EXPECT_TRUE(AuditReportRoom::leftovers(reports).empty());
}

// A run that never wrote its report leaves the draft for the next start, and nothing a reader of
// reports lists; rooms of an older form are given back.
TEST(AuditReportRoomTest, ARoomNeverWrittenLeavesItsDraft) {
    testing::FixtureTree tree;
    const std::string reports = tree.path("Reports").string();
    const AuditReport report = longReport(2, 40);
    ASSERT_TRUE(AuditReportRoom::reserve(reports, draftOf(report)));
    tree.file("Reports/.report-room-0E984725-C51C-4BF4-9960-E1C80E27ABA0", std::string(4096, '\0'));

    EXPECT_TRUE(AuditReportReader::reports(reports).empty());
    EXPECT_EQ(AuditReportRoom::leftovers(reports), std::vector<AuditReport>{draftOf(report)});
    EXPECT_EQ(namesIn(reports).size(), 2u) << "the draft and its text room";
    std::optional<AuditReportRoom> again = AuditReportRoom::reopen(reports, report.id);
    ASSERT_TRUE(again);
    again->write(report);
    EXPECT_EQ(AuditReportReader::reports(reports), std::vector<AuditReport>{report});
    AuditReportRoom::discard(reports, report.id);
    EXPECT_EQ(namesIn(reports).size(), 2u) << "the report's two files";
}

// A report that outgrew its room on a full disk is not written, and the draft stays whole.
TEST(AuditReportRoomTest, AReportThatOutgrewItsRoomOnAFullDiskKeepsTheDraft) {
    testing::FixtureTree tree;
    const std::string reports = tree.folder("Reports").string();
    const testing::PrivateMount volume = testing::PrivateMount::smallVolume(reports);
    if (!volume.mounted()) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    AuditReport report = longReport(2, 40);
    std::optional<AuditReportRoom> room = AuditReportRoom::reserve(reports, draftOf(report));
    ASSERT_TRUE(room);
    // Another program takes the rest of the disk.
    testing::writeFile(fs::path(reports) / "filler", 2 * testing::mebibyte);
    ASSERT_EQ(testing::availableBytes(reports), 0u);
    report.notes.push_back(std::string(2 * testing::mebibyte, 'x'));

    EXPECT_THROW(room->write(report), FileSystemError);
    EXPECT_EQ(AuditReportRoom::leftovers(reports), std::vector<AuditReport>{draftOf(report)});
    EXPECT_TRUE(AuditReportReader::reports(reports).empty());
}

}  // namespace
}  // namespace qm
