/*
 * Calls the assistant storage provider's static helpers directly, on hand-made entries and walk
 * results; no test here sets up a folder tree. The helpers are checked in the order a scan would
 * use them: files are split into databases and the rest, sizes are judged and added up, and a
 * measurement is turned into a Candidate. The tests compare English texts, ids, restrictions and
 * evidence exactly, so a changed word in a row fails here. Shared between them are just the
 * constant home path and the assistant table.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/providers/assistant/AssistantStorageProvider.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Provider = AssistantStorageProvider;
// The paths below are built from this string and the contexts get it as their home, so ids and
// locations can be compared as plain text.
const std::string home = "/home/tester";

// Places the entry directly in .codex, with the allocated size equal to the logical one. The
// defaults describe an ordinary file with one link; a test about hard links passes the same inode
// and a link count of 2 for both names.
MeasuredEntry entry(const std::string& name, std::uint64_t size, FileType type = FileType::regular,
                    std::uint64_t inode = 0, std::uint32_t links = 1) {
    FileIdentity identity;
    identity.fileType = type;
    identity.size = size;
    identity.allocated = size;
    identity.inode = inode;
    identity.linkCount = links;
    return {home + "/.codex/" + name, identity};
}

MeasurementResult walked(SizeBasis basis, std::optional<std::uint64_t> allocated,
                         std::vector<InspectionGap> gaps = {}) {
    MeasurementResult result;
    result.size.basis = basis;
    // Tests for presence, not for zero: 0 sets a size of zero bytes, while nullopt leaves the
    // allocated size unset.
    if (allocated) result.size.allocated = ByteCount{*allocated};
    result.size.logical = ByteCount{10};
    result.inspection.gaps = std::move(gaps);
    return result;
}

// Without the music profile, whose rules would add their reasons to every row's evidence.
ScanContext plainContext() {
    ScanContextFields fields = testing::contextFields(home);
    // The engine has to be replaced before the fields are moved into the context in the next step.
    fields.protection = ProtectionEngine(ProtectionProfile{}, {}, home);
    return ScanContext(std::move(fields));
}

// Relies on Codex standing first in the table; Claude Code is taken from index 1 in the same way.
const Provider::Assistant& codex() { return Provider::assistants().at(0); }

// Keeps the order of the evidence, because the tests pick lines by index: 0 is the measured size.
// Details are left out and checked separately.
std::vector<std::string> titles(const Candidate& row) {
    std::vector<std::string> texts;
    for (const auto& line : row.evidence) texts.push_back(line.title.english);
    return texts;
}

// A database extension has to end the name, apart from a companion suffix, and case is ignored:
// cache.DB-WAL counts, backup.sqlite.bak and cache.sqlitedb do not. A suffix without an extension
// before it, as in state-wal, is not enough. The file type has no say, so a link or a special file
// named .db counts too.
TEST(AssistantStorageRowsTest, DatabaseFilesAreKnownByTheirNameAlone) {
    struct Case {
        std::string name;
        FileType type;
        bool database;
    };
    const std::vector<Case> cases{
        {"history.sqlite", FileType::regular, true},
        {"Store.SQLITE", FileType::regular, true},
        {"cache.DB-WAL", FileType::regular, true},
        {"state.sqlite3-journal", FileType::regular, true},
        {"store.db-journal", FileType::regular, true},
        {"link.db", FileType::symlink, true},
        {"ipc.db", FileType::other, true},
        {"notes.dbx", FileType::regular, false},
        {"cache.sqlitedb", FileType::regular, false},
        {"backup.sqlite.bak", FileType::regular, false},
        {"state-wal", FileType::regular, false},
        {"journal", FileType::regular, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Provider::isDatabaseFile(entry(test.name, 1, test.type)), test.database) << test.name;
    }
    // Three entries go in and two come out: chats.sqlite is a directory, so it lands in neither
    // list although its name looks like a database.
    const auto [databases, files] = Provider::partitionFiles(
        {entry("a.db", 1), entry("chats.sqlite", 1, FileType::directory), entry("config.toml", 1)});
    // Stops the test on a wrong count, since indexing an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(databases.size(), 1U);
    EXPECT_EQ(databases[0].path, home + "/.codex/a.db");
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].path, home + "/.codex/config.toml");
}

// Small folders lose their own row and are counted together, so the test must not swallow one that
// is known or whose real size is in doubt. The limit is 1,000,000 bytes and is itself no longer
// small.
TEST(AssistantStorageRowsTest, SmallFolderTestIsStrictAndNeedsAFullUnknownWalk) {
    struct Case {
        const char* what;
        MeasurementResult result;
        bool hasGroup;
        bool small;
    };
    // The known group and the last three cases lie far below the limit or have no size, so
    // something other than size rules them out: the group, an incomplete basis, or a gap. Without
    // an allocated size a measured folder still counts as small; its logical size of 10 bytes is
    // under the limit as well.
    const std::vector<Case> cases{
        {"below the limit", walked(SizeBasis::measured, 999'999), false, true},
        {"at the limit", walked(SizeBasis::measured, 1'000'000), false, false},
        {"no allocated size", walked(SizeBasis::measured, std::nullopt), false, true},
        {"known group", walked(SizeBasis::measured, 4'000), true, false},
        {"partial", walked(SizeBasis::partial, 4'000), false, false},
        {"unavailable", walked(SizeBasis::unavailable, std::nullopt), false, false},
        {"gap", walked(SizeBasis::measured, 10'000, {{InspectionGap::CloudItems{1}}}), false, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Provider::isSmallFolder(test.result, test.hasGroup), test.small) << test.what;
}

// Names a and b share inode 7, so b is skipped as a duplicate: 100 + 30 gives 130 bytes in 2
// files, with 1 duplicate noted.
TEST(AssistantStorageRowsTest, MeasureFilesCountsAHardLinkedFileOnce) {
    const SizeMeasurement size =
        Provider::measureFiles({entry("a", 100, FileType::regular, 7, 2), entry("b", 100, FileType::regular, 7, 2),
                                entry("c", 30, FileType::regular, 8, 1)});
    EXPECT_EQ(size.fileCount, 2);
    EXPECT_EQ(size.hardLinkDuplicatesSkipped(), 1);
    EXPECT_EQ(size.logical, ByteCount{130});
    EXPECT_EQ(size.basis, SizeBasis::measured);
    // No files is a complete measurement of nothing, not an unknown size: the allocated size is
    // present and zero.
    EXPECT_EQ(Provider::measureFiles({}), Provider::emptyMeasurement());
    EXPECT_EQ(Provider::emptyMeasurement().allocated, ByteCount{0});
}

// The order of the arguments matters. Sizes and counts are added, here 0 + 500, but the basis and
// the rare counts come from the first argument, so the second one's partial basis and its 5 denied
// entries do not reach the sum.
TEST(AssistantStorageRowsTest, AddMeasurementsSumsSizesAndCountsAndKeepsTheFirstsRest) {
    SizeMeasurement second = walked(SizeBasis::partial, 500).size;
    second.editRareCounts().deniedCount = 5;
    second.fileCount = 3;
    second.directoryCount = 2;
    const SizeMeasurement sum = Provider::addMeasurements(Provider::emptyMeasurement(), second);
    EXPECT_EQ(sum.deniedCount(), 0);
    EXPECT_EQ(sum.basis, SizeBasis::measured);
    EXPECT_EQ(sum.fileCount, 3);
    EXPECT_EQ(sum.directoryCount, 2);
    EXPECT_EQ(sum.allocated, ByteCount{500});
    EXPECT_EQ(sum.logical, ByteCount{10});
}

// The same two gaps give different restrictions. An unavailable measurement asks for full disk
// access whatever else went wrong, and a partial one lists the gaps as the reason it is
// incomplete.
TEST(AssistantStorageRowsTest, RestrictionsFollowTheBasisBeforeTheGaps) {
    const ScanContext context = testing::makeContext(home);
    const std::vector<InspectionGap> gaps{{InspectionGap::AccessDenied{2}}, {InspectionGap::Stalled{20}}};
    const Candidate unavailable =
        Provider::allDataRow(codex(), home + "/.codex", walked(SizeBasis::unavailable, std::nullopt, gaps), context);
    ASSERT_EQ(unavailable.restrictions().size(), 2U);
    EXPECT_EQ(unavailable.restrictions()[1], (Restriction{Restriction::AccessRequired{Permission::fullDiskAccess}}));

    const Candidate partial =
        Provider::allDataRow(codex(), home + "/.codex", walked(SizeBasis::partial, 8'000, gaps), context);
    ASSERT_EQ(partial.restrictions().size(), 2U);
    const auto* incomplete = std::get_if<Restriction::InspectionIncomplete>(&partial.restrictions()[1].value);
    // Ends the test here if the restriction is of another kind, because the pointer is
    // dereferenced next.
    ASSERT_NE(incomplete, nullptr);
    // The gap messages are joined in the order the walk reported them.
    EXPECT_EQ(incomplete->reason.english, gaps[0].message().english + "; " + gaps[1].message().english);
    // A partial walk gives a lower bound, hence the ≥ sign; 8,000 bytes read as 8.00 kB because
    // the units step by 1000.
    EXPECT_EQ(titles(partial).at(0), "Measured from file information: ≥ 8.00 kB");

    const Candidate measured =
        Provider::allDataRow(codex(), home + "/.codex", walked(SizeBasis::measured, 8'000), context);
    // With a full walk and no gaps one restriction remains, the standing one, and it carries the
    // assistant's name as an argument. The row still cannot be selected.
    EXPECT_EQ(measured.restrictions(),
              (std::vector<Restriction>{{Restriction::NotDeletableHere{LocalizedMessage(
                  "core.assistant.restriction.protected", "Protected — Codex data; Tide Well never removes it.",
                  {LocalizedMessage::Argument::text("Codex")})}}}));
    EXPECT_FALSE(measured.isSelectable());
}

TEST(AssistantStorageRowsTest, AllDataRowOfClaudeCode) {
    const ScanContext context = plainContext();
    // One file and one folder, to reach the singular forms of the count text; the plural with zero
    // is checked in the next test.
    MeasurementResult result = walked(SizeBasis::measured, 8'000);
    result.size.fileCount = 1;
    result.size.directoryCount = 1;
    const Candidate row = Provider::allDataRow(Provider::assistants().at(1), home + "/.claude", result, context);
    // The id is the kind's own value behind "info:", so rows of different folders cannot share
    // one.
    EXPECT_EQ(row.id.rawValue, "info:assistant:" + home + "/.claude");
    EXPECT_EQ(row.kind, (CandidateKind{CandidateKind::Information{"assistant:" + home + "/.claude"}}));
    EXPECT_EQ(row.group, "Claude Code");
    EXPECT_EQ(row.name.english, "Claude Code — all data");
    EXPECT_EQ(row.owner(), LocalizedMessage::verbatim("Claude Code"));
    EXPECT_EQ(row.itemClass, ItemClass::protected_);
    EXPECT_FALSE(row.priority);
    EXPECT_TRUE(row.availableMethods.empty());
    EXPECT_FALSE(row.inspection());
    EXPECT_EQ(row.discoveredAt, testing::fixedNow);
    EXPECT_EQ(row.evidence.at(0).detail->english, "1 file, 1 folder");
    // The size is the sole evidence line here, which holds because the context adds no protection
    // reasons.
    EXPECT_EQ(titles(row).size(), 1U);
    std::vector<std::string> uncertainty;
    for (const auto& line : row.uncertainty()) uncertainty.push_back(line.english);
    // The first line warns against counting twice, since the rows of the groups repeat bytes
    // already in this total.
    EXPECT_EQ(uncertainty,
              (std::vector<std::string>{"Every group below is part of this total; do not add them to it.",
                                        "Sizes come from file information only; the contents were not opened."}));
}

TEST(AssistantStorageRowsTest, HardLinkEvidenceAndCountTexts) {
    const ScanContext context = testing::makeContext(home);
    for (const auto& [skipped, text] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "1 hard-linked file counted once"}, {3, "3 hard-linked files counted once"}}) {
        MeasurementResult result = walked(SizeBasis::measured, 100);
        result.size.editRareCounts().hardLinkDuplicatesSkipped = skipped;
        // The hard link line comes directly after the size line, so lines added by the protection
        // profile do not shift it.
        EXPECT_EQ(titles(Provider::allDataRow(codex(), home + "/.codex", result, context)).at(1), text);
    }
    EXPECT_EQ(Provider::allDataRow(codex(), home + "/.codex", walked(SizeBasis::measured, 0), context)
                  .evidence.at(0)
                  .detail->english,
              "0 files, 0 folders");
}

TEST(AssistantStorageRowsTest, AggregateRowNamesAndTexts) {
    const ScanContext context = testing::makeContext(home);
    const std::string folder = home + "/.codex";
    std::vector<MeasuredEntry> many;
    // More than a thousand files, to pin that the count is written without a thousands separator.
    for (int index = 0; index < 1234; ++index) many.push_back(entry(fmt::format("f{}.db", index), 1));
    EXPECT_EQ(Provider::databasesRow(codex(), folder, {entry("a.db", 1)}, context).name.english, "Databases (1 file)");
    const Candidate databases = Provider::databasesRow(codex(), folder, many, context);
    EXPECT_EQ(databases.name.english, "Databases (1234 files)");
    // The "#" suffix keeps the id apart from that of a real subfolder named databases, which would
    // end in "/databases".
    EXPECT_EQ(databases.id.rawValue, "info:assistant:" + folder + "#databases");
    EXPECT_EQ(databases.summary.english,
              "Codex's databases, each with its -wal and -shm companions. They belong together and are never handled "
              "one file at a time.");
    // The row counts what it is given without looking at names: the same .db entries are accepted
    // here, so partitionFiles has to split them beforehand.
    EXPECT_EQ(Provider::filesRow(codex(), folder, many, context).name.english,
              "Settings, sign-in and other files (1234)");

    Provider::SmallFolders small{1, Provider::emptyMeasurement()};
    EXPECT_EQ(Provider::smallFoldersRow(codex(), folder, small, context).name.english, "1 smaller folder");
    small.count = 2;
    const Candidate two = Provider::smallFoldersRow(Provider::assistants().at(1), home + "/.claude", small, context);
    EXPECT_EQ(two.name.english, "2 smaller folders");
    // This 1.00 MB is the limit isSmallFolder applies; text and limit have to change together.
    EXPECT_EQ(two.summary.english, "Folders of Claude Code under 1.00 MB each, counted together.");
    EXPECT_EQ(two.consequence.english, "Claude Code state; removing any of it could break Claude Code or lose data.");
    // The name appears twice in the text but is passed once, so both places are filled from the
    // same argument.
    EXPECT_EQ(two.consequence.arguments().size(), 1U);
    EXPECT_EQ(two.id.rawValue, "info:assistant:" + home + "/.claude#small");
    EXPECT_EQ(two.restrictions().size(), 1U);
    // One line fewer than the row for all data has.
    EXPECT_EQ(two.uncertainty().size(), 1U);
}

// A known group gives the title, with the folder name added in parentheses, and its own purpose
// and consequence. Without a group the row admits that the folder was not identified.
TEST(AssistantStorageRowsTest, SubfolderRowsNameTheGroupOrTheFolder) {
    const ScanContext context = testing::makeContext(home);
    const std::string path = home + "/.codex/sessions";
    const auto& group = codex().groups.at("sessions");
    const Candidate known =
        Provider::subfolderRow(context, codex(), path, "sessions", group, walked(SizeBasis::measured, 5'000'000));
    EXPECT_EQ(known.name.english, "Conversations (sessions)");
    EXPECT_EQ(known.summary.english, "Your Codex conversations, one file per session.");
    EXPECT_EQ(known.consequence.english, "They would be lost, and could not be resumed.");
    EXPECT_EQ(known.id.rawValue, "info:assistant:" + path);
    EXPECT_EQ(known.location, path);

    const Candidate unknown = Provider::subfolderRow(context, codex(), home + "/.codex/Sessiöns x", "Sessiöns x",
                                                     std::nullopt, walked(SizeBasis::measured, 3'000'000));
    // The folder name is shown as it is on disk, with its space and its non-ASCII letter, and not
    // as a text to translate.
    EXPECT_EQ(unknown.name, LocalizedMessage::verbatim("Sessiöns x"));
    EXPECT_EQ(unknown.summary.english, "Codex keeps this folder; what it is for was not identified, so it stays.");
    EXPECT_EQ(unknown.consequence.english,
              "Unknown: no rule describes it, so removing it could break Codex or lose data.");
}

}  // namespace
}  // namespace qm
