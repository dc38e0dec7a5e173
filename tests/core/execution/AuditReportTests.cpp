/*
 * Pins down the exact text and JSON of an audit report and the names of the files it is saved
 * under. Most tests start from sampleReport(), change the part they are about, and compare
 * plainText() with literal lines or read the encoded JSON back. The tests of files run in a
 * fixture that fixes the time zone and locale of the process, since file names carry the local
 * time of the report. The expected strings are the format itself, so a change of wording or
 * spacing in the report has to be made here too.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/base/NameText.h"
#include "core/execution/AuditReport.h"
#include "core/execution/AuditReportWriter.h"
#include "core/fs/FileSystemError.h"
#include "core/model/JsonError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/IsoTime.h"
#include "support/Thrown.h"

namespace qm {
namespace {

using testing::at;

using namespace std::chrono_literals;

// Some tests below name a local variable text, which hides this function from there on, so they
// build their messages before declaring it.
LocalizedMessage text(std::string english) { return LocalizedMessage::verbatim(std::move(english)); }

// Takes both the id and the name from the path: "/Users/a/Old" gives the id "path:/Users/a/Old"
// and the name "Old". Items with different paths therefore have different ids. Without bytes the
// size is unknown, which is not the same as 0.
PlanItem itemAt(std::string path, DeletionMethod method, std::optional<ByteCount> bytes) {
    return PlanItem{CandidateID{"path:" + path},
                    ProviderID{"browserCaches"},
                    CandidateKind{CandidateKind::Path{path}},
                    text(std::string(lastPathComponent(path))),
                    path,
                    std::move(method),
                    std::nullopt,
                    bytes};
}

// Copies id, name, location and method from the planned item, so that plan and result agree. The
// one time given fills both time fields.
ItemResult resultOf(const PlanItem& item, ItemOutcome outcome, Timestamp finished) {
    return ItemResult{item.id, item.name, item.location, item.method, std::move(outcome), finished, finished};
}

// A report of two removed items, one moved to the Trash, one partly removed and one skipped.
AuditReport sampleReport() {
    AuditReport report;
    report.id = *Uuid::parse("0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B");
    report.createdAt = at("2026-03-01T09:15:00Z");
    report.appVersion = "1.4";
    report.protectionProfileName = "Music Production";
    report.protectionRuleCount = 1;
    report.exclusions = {"/Users/a/Keep"};
    auto& plan = report.plan;
    // Longer than what the report prints: the plan's heading shows the first 16 characters and an
    // ellipsis.
    plan.digest = "0123456789abcdef0123456789abcdef";
    // The sizes are picked for their renderings: 1500 gives "1.50 kB", an unknown size a dash, 1
    // the singular "1 byte", and 2,000,000 gives "2.00 MB".
    plan.items = {itemAt("/Users/a/Library/Caches/A", {DeletionMethod::PermanentDelete{}}, ByteCount{1500}),
                  itemAt("/Users/a/Old", {DeletionMethod::MoveToTrash{}}, std::nullopt),
                  itemAt("/Users/a/Library/Logs/B", {DeletionMethod::PermanentDelete{}}, ByteCount{1}),
                  itemAt("/Users/a/C", {DeletionMethod::PermanentDelete{}}, ByteCount{2'000'000})};
    CleanupRuleEvidence rule;
    rule.rule = CleanupRuleKind::seleniumDownload;
    rule.assessedAt = at("2026-03-01T08:00:00Z");
    // The rule here and the plug-in evidence on the next item each add a further column with the
    // time of the check to their plan lines. The first two items have neither and end at the
    // estimate.
    plan.items[2].cleanupRule = rule;
    PluginBundleEvidence plugin;
    plugin.format = PluginFormat::vst3;
    plugin.scope = PluginRootScope::system;
    plugin.assessedAt = at("2026-03-01T08:30:00Z");
    plan.items[3].pluginBundle = plugin;
    plan.droppedAsContained = {PlanRejection{CandidateID{"x"}, text("Inner"), text("Inside A.")}};
    auto& run = report.execution;
    const auto done = at("2026-03-01T09:14:00Z");
    // The four results follow the order of the plan, each with another outcome, so that one report
    // covers four forms of result line.
    run.results = {resultOf(plan.items[0], {ItemOutcome::Removed{ByteCount{1500}}}, done),
                   resultOf(plan.items[1], {ItemOutcome::MovedToTrash{"/Users/a/.Trash/Old"}}, done),
                   resultOf(plan.items[2], {ItemOutcome::PartiallyRemoved{std::nullopt, 2, text("Busy.")}}, done),
                   resultOf(plan.items[3], ItemOutcome::skipped(text("Now protected.")), done)};
    // Set by hand to agree with the results: A's 1500 bytes were removed, and Old, whose size is
    // unknown, adds nothing to the Trash figure.
    run.estimatedRemovedBytes = ByteCount{1500};
    run.estimatedTrashedBytes = ByteCount{0};
    return report;
}

// The removed bytes appear in both units: 1500 / 1000 is 1.50 kB and 1500 / 1024 is 1.46 KiB.
// "Succeeded 2" counts the deleted item and the trashed one, while the partly removed one has its
// own count. One rule and one exclusion give the singular words.
TEST(AuditReportText, WritesEveryLineOfARunInItsExactForm) {
    EXPECT_EQ(
        sampleReport().plainText(),
        "TIDE WELL — CLEANUP REPORT\n"
        "2026-03-01T09:15:00Z\n"
        "App version 1.4 · Protection profile 'Music Production' (1 rule) · 1 Always-keep exclusion\n"
        "\n"
        "OUTCOME\n"
        "Items attempted: 4 · succeeded 2 · partly 1 · failed 0 · skipped 1\n"
        "Estimated bytes permanently removed: 1.50 kB (1.46 KiB)\n"
        "Estimated bytes moved to Trash (not yet freed): 0 bytes\n"
        "Measured free space: unavailable\n"
        "\n"
        "PLAN (immutable, digest 0123456789abcdef…)\n"
        "- Delete permanently | A | /Users/a/Library/Caches/A | est. 1.50 kB\n"
        "- Move to Trash | Old | /Users/a/Old | est. —\n"
        "- Delete permanently | B | /Users/a/Library/Logs/B | est. 1 byte | rule HS4, checked 2026-03-01T08:00:00Z\n"
        "- Delete permanently | C | /Users/a/C | est. 2.00 MB | VST3 plug-in (the Mac's plug-in folder), checked "
        "2026-03-01T08:30:00Z\n"
        "Dropped (contained in another selected item):\n"
        "- Inner: Inside A.\n"
        "\n"
        "RESULTS\n"
        "2026-03-01T09:14:00Z | A | /Users/a/Library/Caches/A | removed (1.50 kB)\n"
        "2026-03-01T09:14:00Z | Old | /Users/a/Old | moved to Trash → /Users/a/.Trash/Old\n"
        "2026-03-01T09:14:00Z | B | /Users/a/Library/Logs/B | PARTLY removed (size unknown); 2 kept: Busy.\n"
        "2026-03-01T09:14:00Z | C | /Users/a/C | skipped: Now protected.\n");
}

// The PLAN and RESULTS headings stay even with nothing under them, while the heading for dropped
// items, the scan coverage and the notes vanish. Zero takes the plural, as in "0 rules".
TEST(AuditReportText, AnEmptyPlanHasZeroCountsAndEmptySections) {
    AuditReport report;
    report.createdAt = at("2026-03-01T09:15:00Z");
    report.appVersion = "dev";
    report.protectionProfileName = "P";
    // Adds "cancelled by user" to the end of the line of counts. The flag works without any
    // results.
    report.execution.wasCancelled = true;
    EXPECT_EQ(report.plainText(),
              "TIDE WELL — CLEANUP REPORT\n"
              "2026-03-01T09:15:00Z\n"
              "App version dev · Protection profile 'P' (0 rules) · 0 Always-keep exclusions\n"
              "\n"
              "OUTCOME\n"
              "Items attempted: 0 · succeeded 0 · partly 0 · failed 0 · skipped 0 · cancelled by user\n"
              "Estimated bytes permanently removed: 0 bytes (0 bytes)\n"
              "Estimated bytes moved to Trash (not yet freed): 0 bytes\n"
              "Measured free space: unavailable\n"
              "\n"
              "PLAN (immutable, digest …)\n"
              "\n"
              "RESULTS\n");
}

TEST(AuditReportText, MeasuredFreeSpaceSaysWhetherAnythingWasRemoved) {
    const auto sample = [](std::uint64_t available) {
        return FreeSpaceSample{Timestamp{}, "/", ByteCount{available}, {}, {}};
    };
    const std::string note =
        "The measured change is a live volume measurement; background writes, APFS sharing and other volumes in the "
        "container affect it. It is reported separately from estimates on purpose.\n";
    const std::string nothing = "Nothing was removed, so this change comes from other activity on the volume.\n";
    const auto item = itemAt("/Users/a/X", {DeletionMethod::MoveToTrash{}}, ByteCount{5});
    // The change is after minus before and carries its sign: 1000 - 2000 gives -1.00 kB and 3500 -
    // 1000 gives +2.50 kB, while no change is written +0 bytes. The extra sentence belongs to the
    // first case alone, where the one item was skipped.
    const struct {
        std::uint64_t before, after;
        ItemOutcome outcome;
        std::string expected;
    } cases[] = {
        {1000, 1000, ItemOutcome::skipped(text("s")), "change +0 bytes\n" + note + nothing},
        {2000, 1000, {ItemOutcome::MovedToTrash{"/t"}}, "change -1.00 kB\n" + note},
        {1000, 3500, {ItemOutcome::Removed{}}, "change +2.50 kB\n" + note},
    };
    for (const auto& c : cases) {
        AuditReport report;
        report.plan.items = {item};
        report.execution.results = {resultOf(item, c.outcome, Timestamp{})};
        report.execution.freeSpaceBefore = sample(c.before);
        report.execution.freeSpaceAfter = sample(c.after);
        const auto text = report.plainText();
        const auto start = text.find("Measured free space: before ");
        ASSERT_NE(start, std::string::npos);
        // The search begins at the line of measurements, so it finds the figure there and not the
        // words "measured change" in the note that follows.
        const auto change = text.find("change ", start);
        // One character more than expected is compared, and it must be the line break of the empty
        // line that ends the section. Without it, a stray "Nothing was removed" sentence in the
        // second or third case would go unnoticed.
        EXPECT_EQ(text.substr(change, c.expected.size() + 1), c.expected + "\n");
    }
}

TEST(AuditReportText, ScanCoverageFailuresAndNotesFollowTheResults) {
    auto report = sampleReport();
    // With no result lines, the coverage section follows directly on the RESULTS heading, and the
    // whole rest of the report can be compared in one piece.
    report.execution.results.clear();
    ScanSummary summary;
    summary.startedAt = at("2026-03-01T08:00:00Z");
    summary.finishedAt = at("2026-03-01T08:05:00Z");
    // One location for each of four statuses. The partial one has a denied location, so its 2000
    // bytes are a lower bound and are written with "≥". The counts 1 and 3 cover "item" and
    // "items".
    summary.coverage = {
        LocationCoverage{"/Users/a/Library/Caches", "browserCaches", {LocationStatus::Scanned{1, ByteCount{10}}}, 0},
        LocationCoverage{"/Users/a/Library/Logs", "logs", {LocationStatus::Partial{3, ByteCount{2000}, 1}}, 0},
        LocationCoverage{"/Library/Caches", "system", {LocationStatus::AccessRequired{Permission::fullDiskAccess}}, 0},
        LocationCoverage{"/Users/a/Gone", "x", {LocationStatus::NotPresent{}}, 0},
    };
    summary.failures = {ProviderFailure{"docker", "Docker is not running."}};
    report.scanSummary = summary;
    report.notes = {"First note.", "Second."};
    const auto text = report.plainText();
    // The comparison runs to the end of the report, so it also fixes the order of coverage,
    // failures and notes, and that nothing follows the notes.
    EXPECT_EQ(text.substr(text.find("RESULTS\n")),
              "RESULTS\n"
              "\n"
              "SCAN COVERAGE (2026-03-01T08:00:00Z – 2026-03-01T08:05:00Z)\n"
              "- /Users/a/Library/Caches: Scanned · 1 item · 10 bytes\n"
              "- /Users/a/Library/Logs: Partially scanned · 3 items · ≥ 2.00 kB · 1 location denied\n"
              "- /Library/Caches: Access required · Full Disk Access\n"
              "- /Users/a/Gone: Not present\n"
              "- provider docker failed: Docker is not running.\n"
              "\n"
              "NOTES\n"
              "- First note.\n"
              "- Second.\n");
}

// A name or reason with a line break must not start a line that reads like one of the report's.
TEST(AuditReportText, ControlCharactersInFreeTextsCannotForgeLines) {
    auto report = sampleReport();
    report.plan.items.resize(1);
    report.plan.droppedAsContained.clear();
    // After its line break this name reads just like a result line. Escaped, the break becomes a
    // backslash and an "n", and the rest stays within the one plan line.
    report.plan.items[0].name = text("A\n2026-03-01T09:14:00Z | Fake | /x | removed (1 byte)");
    // Holds a carriage return, a typed backslash followed by "n", a control byte and U+2028, the
    // Unicode line separator. The typed backslash must come out doubled, or it would look the same
    // as an escaped line break.
    report.plan.items[0].location = "/Users/a/A\rB\\n\x01\u2028";
    report.execution.results = {resultOf(report.plan.items[0], ItemOutcome::failed(text("bad\tthing\n")), Timestamp{})};
    const auto text = report.plainText();
    EXPECT_NE(text.find("- Delete permanently | A\\n2026-03-01T09:14:00Z | Fake | /x | removed (1 byte) | "
                        "/Users/a/A\\rB\\\\n\\x01\\u2028 | est. 1.50 kB\n"),
              std::string::npos);
    EXPECT_NE(text.find("| FAILED: bad\\tthing\\n\n"), std::string::npos);
    // The one real result is stamped with Timestamp{}, and its name begins with "A", so this text
    // at the start of a line could only come from the forged name.
    EXPECT_EQ(text.find("\n2026-03-01T09:14:00Z | Fake"), std::string::npos);
}

TEST(AuditReportJson, LeavesOutAnAbsentScanSummaryAndNeedsEveryOtherKey) {
    const auto report = sampleReport();
    const auto written = json::Encoder::shared().text(report);
    EXPECT_EQ(written.find("\"scanSummary\""), std::string::npos);
    EXPECT_NE(written.find("\"id\": \"0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B\""), std::string::npos);
    // Reading back gives an equal report although "scanSummary" is missing from the text: an
    // absent key means no summary.
    EXPECT_EQ(json::Decoder::iso8601().read<AuditReport>(written), report);

    auto document = json::Value::parse(written);
    // The sample's notes are empty, yet their key may not be missing. Erasing it has to give a
    // DecodingError, not a report with a default in its place.
    document.erase("notes");
    EXPECT_THROW(json::Decoder::iso8601().read<AuditReport>(document.dump()), json::DecodingError);
}

// The zone and locale are set for the test and put back after it.
class AuditReportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because setenv may overwrite what getenv points to.
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        ::setenv("TZ", "PST8PDT,M3.2.0,M11.1.0", 1);
        ::tzset();
        // Called with a null pointer, setlocale just reports the current locale. The text it
        // returns may be overwritten by the next call, hence the copy before the locale is
        // changed.
        savedLocale_ = ::setlocale(LC_ALL, nullptr);
        ::setlocale(LC_ALL, "C.UTF-8");
    }
    // Zone and locale belong to the whole process, so leaving them changed would affect tests that
    // run later. The tzset call makes the C library take up the restored zone.
    void TearDown() override {
        if (savedZone_) {
            ::setenv("TZ", savedZone_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
        ::setlocale(LC_ALL, savedLocale_.c_str());
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own tree.
    testing::FixtureTree tree;

private:
    // Stays empty if TZ was not set. TearDown then removes the variable, since a TZ set to an
    // empty string is not the same as none.
    std::optional<std::string> savedZone_;
    std::string savedLocale_;
};

TEST_F(AuditReportFiles, StampsUseTheLocalZoneOnThe24HourClock) {
    // Pacific time: 21:05:09 UTC is 14:05:09 under daylight time (from March 8th), 08:00 UTC is midnight in winter.
    EXPECT_EQ(AuditReportWriter::fileStamp(at("2026-03-20T21:05:09Z")), "20260320-140509");
    // Eight hours behind UTC this is midnight, which must be written as hour 00, not 12 or 24.
    EXPECT_EQ(AuditReportWriter::fileStamp(at("2026-01-02T08:00:07Z")), "20260102-000007");
    // Fractions of a second are cut off, not rounded: 7.999 seconds still gives 07.
    EXPECT_EQ(AuditReportWriter::fileStamp(at("2026-01-02T08:00:07Z") + 999ms), "20260102-000007");
    ::setenv("TZ", "KST-9", 1);
    ::tzset();
    // In this notation the sign is reversed: KST-9 lies nine hours ahead of UTC, so 08:00:07
    // becomes 17:00:07. The zone changes in the middle of the test, so a stamp must use the
    // current one and not one remembered from an earlier call.
    EXPECT_EQ(AuditReportWriter::fileStamp(at("2026-01-02T08:00:07Z")), "20260102-170007");
}

TEST_F(AuditReportFiles, WritesBothFilesIntoAFolderItMakes) {
    const auto report = sampleReport();
    const AuditReportWriter writer{tree.path("Data/Reports").string()};
    const auto files = writer.write(report);
    // The report was created at 09:15 UTC on March 1st, a week before daylight time begins, so the
    // local time in the name is 01:15:00.
    const auto base =
        tree.path("Data/Reports").string() + "/quill-moor-20260301-011500-0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B";
    EXPECT_EQ(files, (AuditReportWriter::Files{base + ".json", base + ".txt"}));
    EXPECT_EQ(AuditReportWriter::baseName(report), "quill-moor-20260301-011500-0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B");
    // Equality holds because the times in the sample are whole seconds, the precision in which
    // they are written.
    EXPECT_EQ(json::Decoder::iso8601().read<AuditReport>(testing::contentsOf(files.json)), report);
    EXPECT_EQ(testing::contentsOf(files.text), report.plainText());
}

TEST_F(AuditReportFiles, AFailedWriteIsThrown) {
    // A regular file takes the name of the parent folder, so the folder for reports cannot be
    // made, and the error must reach the caller.
    tree.file("Data", "not a folder");
    const AuditReportWriter writer{tree.path("Data/Reports").string()};
    EXPECT_THROW(writer.write(sampleReport()), FileSystemError);
}

TEST_F(AuditReportFiles, MatchesReportByUpperCaseIdOrByTheOlderStampNames) {
    const auto id = *Uuid::parse("0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B");
    const auto created = at("2026-03-01T09:15:00Z");
    // A name that ends in the id matches whatever stands before it, even a stamp from 1999 or an
    // "x". A name without an id must carry the exact local stamp of the creation time, here
    // 20260301-011500, under either of two prefixes: one second more or an added ending is
    // refused. The right stamp does not make up for another id or for the id in lower case.
    const struct {
        std::string name;
        bool matches;
    } cases[] = {
        {"/r/quill-moor-19990101-000000-0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B.txt", true},
        {"/r/quill-moor-x-0F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B.json", true},
        {"/r/quill-moor-20260301-011500.json", true},
        {"/r/brim-folio-20260301-011500.txt", true},
        {"/r/quill-moor-20260301-011500-0f8e5c2a-1b3d-4e6f-8a9b-0c1d2e3f4a5b.txt", false},
        {"/r/quill-moor-20260301-011500-1F8E5C2A-1B3D-4E6F-8A9B-0C1D2E3F4A5B.txt", false},
        {"/r/quill-moor-20260301-011501.json", false},
        {"/r/brim-folio-20260301-011500-extra.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuditReportWriter::matchesReport(c.name, id, created), c.matches);
    }
}

}  // namespace
}  // namespace qm
