/*
 * Checks the inspector's view data for a cleanup candidate or a scan source: text rows, symbols,
 * tones and block lists, with nothing drawn. A test builds a candidate through the fixture class,
 * sets the state that matters on it or on the model (scan results, brake, focus), calls a static
 * InspectorContent function and compares what comes back with literal text. Model state carries
 * over between steps inside one test, so some steps undo an earlier change before the next
 * expectation. Tests that expect grouped or scaled numbers hold a pinned number format for their
 * whole body.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/review/InspectorContent.h"
#include "core/model/ProviderIDs.h"
#include "support/DeletionMethods.h"
#include "support/PinnedNumberFormat.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/review/InspectorTestFacts.h"

namespace qm {
namespace {

using namespace testing::inspector;

// Stands beside testing::trash and testing::permanent as the administrator method in the method
// text cases.
const DeletionMethod privileged{DeletionMethod::PrivilegedDelete{}};

// GoogleTest builds a new fixture object for each test, so scan results, brakes and focus set in
// one test start afresh in the next. The leading :: reaches GoogleTest's global namespace,
// whatever testing means inside qm.
class InspectorContentTest : public ::testing::Test {
protected:
    // The order of these three members matters: model binds to an object owned by fixture, and
    // home is read through model. Members are initialised in declaration order, so moving fixture
    // down would make the other two read an object that does not exist yet.
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const std::string home = model.user().homeDirectory;

    // Writes the same string into location and into the Path kind, so the two agree at the start.
    // The name is fixed to "cache", which the confirmation title shows, and the default source
    // "browserCaches" is the one the brake test pauses.
    Candidate candidateAt(const std::string& location, ProviderID source = "browserCaches") {
        Candidate candidate = testing::reviewCandidate({.name = "cache", .source = std::move(source)});
        candidate.location = location;
        candidate.kind = CandidateKind{CandidateKind::Path{location}};
        return candidate;
    }
    // Builds the expected clock text with the model's own locale and localizer, so the
    // expectations hold on a machine with another locale or time zone. The date part is omitted.
    std::string time(Timestamp at) const {
        return model.localizer().text(LocalizedMessage::verbatim(
            formatMessageDate(at, DateStyle::omitted, TimeStyle::shortened, model.localizer().localeName())));
    }
    // Keeps the text and drops symbol and tone; tests that care about those read the lines
    // directly.
    std::vector<std::string> texts(const std::vector<InspectorLine>& lines) const {
        std::vector<std::string> result;
        for (const InspectorLine& line : lines) result.push_back(line.text);
        return result;
    }
};

TEST_F(InspectorContentTest, PathsReadFromTheHomeFolderAndTheConfirmationNamesThePath) {
    // The location is looked for in the second block. When that block holds something else, get_if
    // gives null and the lambda returns "(none)", so a missing path is an ordinary expected value.
    const auto location = [&](const std::string& path) {
        const auto blocks = InspectorContent::candidateBlocks(model, candidateAt(path));
        const auto* line = std::get_if<InspectorBlock::Location>(&blocks.at(1).value);
        return line ? line->shown : std::string("(none)");
    };
    EXPECT_EQ(location(home), "~");
    EXPECT_EQ(location(home + "/Library/Caches"), "~/Library/Caches");
    // With a home of /Users/x this path is /Users/xb/c, a neighbour that merely starts with the
    // same letters. Shortening has to stop at a folder boundary, or it would read "~b/c".
    EXPECT_EQ(location(home + "b/c"), home + "b/c");
    // A location that is not an absolute path gets no location block, even though candidateAt
    // gives it the Path kind.
    EXPECT_EQ(location("Simulators"), "(none)");
    EXPECT_EQ(InspectorContent::keepMessage(model, candidateAt(home)),
              "~ will be protected from now on and never offered for removal. The entry stays even if the item "
              "disappears.");
    EXPECT_EQ(InspectorContent::keepTitle(model.localizer(), candidateAt(home)),
              "Always keep \u201c"
              "cache\u201d?");
}

// Spaces count as a note and are not trimmed; the empty string alone becomes nullopt.
TEST_F(InspectorContentTest, TheNoteIsKeptAsTypedAndAnEmptyOneIsNone) {
    EXPECT_EQ(InspectorContent::keepNote("  "), "  ");
    EXPECT_EQ(InspectorContent::keepNote(" mixes "), " mixes ");
    EXPECT_EQ(InspectorContent::keepNote(""), std::nullopt);
}

TEST_F(InspectorContentTest, FooterButtonsNeedAPathAndAlwaysKeepAnUnprotectedItem) {
    struct Case {
        const char* name;
        std::string location;
        ItemClass itemClass;
        bool keep, reveal;
    };
    for (const Case& row : std::vector<Case>{
             {"protected on disk", home + "/a", ItemClass::protected_, false, true},
             {"not inspected on disk", home + "/a", ItemClass::notInspected, true, true},
             {"tool object", "sha256:abc", ItemClass::recreatable, false, false},
         }) {
        // The third row still carries the Path kind from candidateAt, yet both buttons are off, so
        // the kind by itself does not enable them. The first two rows share one path and differ in
        // class: protection turns off keeping but leaves revealing on.
        Candidate candidate = candidateAt(row.location);
        candidate.itemClass = row.itemClass;
        EXPECT_EQ(InspectorContent::canAlwaysKeep(candidate), row.keep) << row.name;
        EXPECT_EQ(InspectorContent::canReveal(candidate), row.reveal) << row.name;
    }
}

TEST_F(InspectorContentTest, RestrictionsSayNoneOnlyWithoutRestrictionsStaleMarkOrBrake) {
    const Candidate plain = candidateAt(home + "/a");
    EXPECT_EQ(texts(InspectorContent::restrictionsContent(model, plain)), std::vector<std::string>{"None"});

    Candidate restricted = plain;
    // One restriction of each look: items to review give a warning triangle in the warning tone,
    // an exclusion gives the nosign symbol in the plain body tone. Rows come out in the order of
    // this list.
    restricted.editRare().restrictions = {Restriction{Restriction::ContainsItemsToReview{2, "two"}},
                                          Restriction{Restriction::Excluded{"kept"}}};
    const auto rows = InspectorContent::restrictionsContent(model, restricted);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].symbol, "exclamationmark.triangle");
    EXPECT_EQ(rows[0].tone, InspectorTone::bodyWarning);
    EXPECT_EQ(rows[1].symbol, "nosign");
    EXPECT_EQ(rows[1].tone, InspectorTone::body);

    // The candidate has no restriction of its own, so the single row expected below comes from its
    // id being in the stale set, and it replaces "None".
    model.updateResults([&](ScanResults& results) {
        results.update(plain);
        results.stale.insert(plain.id);
    });
    EXPECT_EQ(texts(InspectorContent::restrictionsContent(model, plain)),
              std::vector<std::string>{"This row is from an earlier scan; its source did not finish this time. "
                                       "Rescan to select it."});
    // Without this the stale row would still be there, and the brake check below could not expect
    // exactly one row.
    model.updateResults([&](ScanResults& results) { results.stale.clear(); });

    fixture.brake->setBrake(CleanupBrake{.sources = {{"browserCaches", "Paused here."}}});
    const auto braked = InspectorContent::restrictionsContent(model, plain);
    ASSERT_EQ(braked.size(), 1U);
    EXPECT_EQ(braked[0].text, "Paused here.");
    EXPECT_EQ(braked[0].symbol, "pause.circle");
    // The brake on browserCaches is still set and this candidate has that source, but its own two
    // restrictions are listed without a third row for the pause.
    Candidate unselectable = restricted;
    EXPECT_EQ(InspectorContent::restrictionsContent(model, unselectable).size(), 2U) << "no brake row";
}

TEST_F(InspectorContentTest, MethodTextFollowsTheOfferedMethodsAndTheBrake) {
    struct Case {
        const char* name;
        ProviderID source;
        std::vector<DeletionMethod> methods;
        std::optional<CleanupBrake> brake;
        std::string expected;
    };
    // A brake on the whole version rather than on named sources. It replaces the method text of a
    // docker candidate that offers the Trash, while a candidate with no methods still reads "Not
    // removable here", so the empty list is decided first.
    const CleanupBrake whole{.wholeVersion = LocalizedMessage("Whole.")};
    // Trash and permanent together give one fixed phrase, whatever their order and even with the
    // administrator method added. Other pairs are joined with "or" in list order. A hidden home
    // candidate names the Trash alone: permanent is dropped from its text, and if nothing else was
    // offered the text is empty.
    for (const Case& row : std::vector<Case>{
             {"no methods under a brake", "browserCaches", {}, whole, "Not removable here"},
             {"selectable under a whole brake", "docker", {testing::trash}, whole, "Whole."},
             {"both, any order",
              "browserCaches",
              {testing::permanent, testing::trash},
              std::nullopt,
              "Move to Trash (default) or Permanent"},
             {"both and administrator",
              "browserCaches",
              {testing::trash, testing::permanent, privileged},
              std::nullopt,
              "Move to Trash (default) or Permanent"},
             {"listed order",
              "browserCaches",
              {privileged, testing::trash},
              std::nullopt,
              "Delete permanently (administrator) or Move to Trash"},
             {"hidden review trash only",
              ProviderIDs::hiddenHomeCleanup,
              {testing::trash, testing::permanent},
              std::nullopt,
              "Move to Trash"},
             {"hidden review nothing offered", ProviderIDs::hiddenHomeCleanup, {testing::permanent}, std::nullopt, ""},
             {"plug-ins", ProviderIDs::pluginCleaner, {testing::trash}, std::nullopt, "Move to Trash"},
         }) {
        // Takes an optional, so a row with nullopt clears the brake that an earlier row left
        // behind.
        fixture.brake->replaceBrake(row.brake);
        Candidate candidate = candidateAt(home + "/a", row.source);
        candidate.availableMethods = row.methods;
        EXPECT_EQ(model.localizer().text(InspectorContent::methodText(model, candidate)), row.expected) << row.name;
    }
}

TEST_F(InspectorContentTest, FactRowsMarkPartialSizesAndGroupTheFileCount) {
    // A named local, so the pinned format lasts to the end of the test; the expected "1.50 kB" and
    // "12,345" rely on it.
    const testing::PinnedNumberFormat pinned;
    Candidate candidate = candidateAt(home + "/a");
    // Starts from an empty measurement, so the allocated size is unset and shows as a dash instead
    // of a number from the helper.
    candidate.size = SizeMeasurement{};
    candidate.size.logical = ByteCount{1500};
    candidate.size.basis = SizeBasis::partial;
    candidate.size.fileCount = 12345;
    const auto facts = InspectorContent::factRows(model, candidate);
    const std::vector<InspectorKeyValue> expected{{"Owner", "\u2014"},
                                                  {"Priority", "\u2014"},
                                                  {"Logical size", "\u2265 1.50 kB"},
                                                  {"Allocated size", "\u2014"},
                                                  {"Files", "12,345"}};
    EXPECT_EQ(facts.rows, expected);
    // A count of zero removes the Files row, leaving 5 - 1 = 4. The changed basis also removes the
    // "at least" sign, which belongs to partial sizes.
    candidate.size.fileCount = 0;
    candidate.size.basis = SizeBasis::reportedByTool;
    EXPECT_EQ(InspectorContent::factRows(model, candidate).rows.size(), 4U);
    EXPECT_EQ(InspectorContent::factRows(model, candidate).rows[2].value, "1.50 kB");
}

// A pnpm project: du counts the files linked from its store, which its removal leaves on disk.
TEST_F(InspectorContentTest, FactRowsSayWhatStaysOfFilesLinkedFromOutside) {
    const testing::PinnedNumberFormat pinned;
    Candidate candidate = candidateAt(home + "/node_modules");
    candidate.size = SizeMeasurement{.logical = ByteCount{5'000'000},
                                     .allocated = ByteCount{5'460'000},
                                     .fileCount = 900,
                                     .basis = SizeBasis::measured};
    // The two linked files add up to 5,000,000 + 354,000 = 5,354,000 bytes, shown as 5.35 MB that
    // stays. Removal then frees 5,460,000 - 5,354,000 = 106,000 bytes, the 106 kB in the row. That
    // row sits between the allocated size and the file count, making six.
    candidate.size.editRareCounts().linkedFiles =
        SizeMeasurement::LinkedFiles{1, {{7, 5'000'000}, {8, 354'000}}, {{{7, {1, 2}}, {8, {2, 3}}}}};
    const auto rows = InspectorContent::factRows(model, candidate).rows;
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_EQ(rows[3], (InspectorKeyValue{"Allocated size", "5.46 MB"}));
    EXPECT_EQ(rows[4], (InspectorKeyValue{"Freed by removing",
                                          "106 kB (5.35 MB stays: those files also have links outside this item)"}));
    // Files whose links all lie inside say nothing more.
    candidate.size.editRareCounts().linkedFiles = SizeMeasurement::LinkedFiles{1, {{7, 5'000'000}}};
    EXPECT_EQ(InspectorContent::factRows(model, candidate).rows.size(), 5U);
}

TEST_F(InspectorContentTest, InspectionSummaryCountsExamplesAndGaps) {
    const testing::PinnedNumberFormat pinned;
    // Taken once and used for both the inspection and the expected text, so the two cannot fall in
    // different minutes.
    const Timestamp at = std::chrono::system_clock::now();
    ContentInspection inspection{.entryCount = 12345, .inspectedAt = at};
    EXPECT_EQ(texts(InspectorContent::inspectionSummary(model, inspection).lines),
              std::vector<std::string>{"12,345 items examined " + time(at) + "; everything inside was looked at."});

    // One entry switches to the singular, and a gap removes the claim that everything was looked
    // at. The gap then gets a line of its own.
    inspection.entryCount = 1;
    inspection.gaps = {InspectionGap{InspectionGap::AccessDenied{3}}};
    const auto withGap = InspectorContent::inspectionSummary(model, inspection).lines;
    ASSERT_EQ(withGap.size(), 2U);
    EXPECT_EQ(withGap[0].text, "1 item examined " + time(at) + ".");
    EXPECT_EQ(withGap[1].text, "Not looked at: " + model.localizer().text(inspection.gaps[0].message()));
    EXPECT_EQ(withGap[1].symbol, "eye.slash");

    inspection.gaps.clear();
    inspection.protectedCount = 7;
    // Seven examples go in and five come out. Each takes two lines, path and reason, so with the
    // summary and the heading the total is 1 + 1 + 5 * 2 = 12, and index 11 is the reason of the
    // fifth.
    for (int index = 0; index < 7; ++index) {
        inspection.protectedExamples.push_back({home + "/p" + std::to_string(index), "rule", "Protected."});
    }
    // A review example is present while the review count is still 0; the count, not the example
    // list, brings up the heading.
    inspection.reviewExamples = {{"/elsewhere/r", "rule", "Review."}};
    const auto lines = InspectorContent::inspectionSummary(model, inspection).lines;
    ASSERT_EQ(lines.size(), 1U + 1U + 5U * 2U) << "no review heading while the review count is 0";
    EXPECT_EQ(lines[1].text, "7 protected items inside, for example:");
    EXPECT_EQ(lines[2].text, "~/p0");
    EXPECT_EQ(lines[2].tone, InspectorTone::path);
    EXPECT_EQ(lines[11].text, "Protected.");

    inspection.protectedCount = 1;
    inspection.protectedExamples.erase(inspection.protectedExamples.begin() + 1, inspection.protectedExamples.end());
    inspection.reviewCount = 4;
    const auto review = InspectorContent::inspectionSummary(model, inspection).lines;
    // The protected example shows its path and its reason, the review example its path alone. The
    // path outside the home folder stays in full.
    EXPECT_EQ(texts(review),
              (std::vector<std::string>{lines[0].text, "1 protected item inside, for example:", "~/p0", "Protected.",
                                        "4 items to review before removing, for example:", "/elsewhere/r"}));
}

TEST_F(InspectorContentTest, DuplicateComparisonShowsDifferencesAndAShortHash) {
    Candidate copy = candidateAt(home + "/Archive/a.wav");
    // An unset logical size must show as a dash on the archive side, while the survivor's 2000
    // bytes still read 2.00 kB.
    copy.size.logical.reset();
    DuplicateInfo info = duplicateOf(home + "/Music/a.wav", "abc", {"Created differs.", "Tags differ."}, 2000);
    const auto differs = InspectorContent::duplicateComparison(model, copy, info);
    EXPECT_FALSE(differs.verified);
    EXPECT_EQ(differs.status, "Manual review");
    EXPECT_EQ(differs.archiveMetadata, "Differs");
    EXPECT_EQ(differs.survivorMetadata, "Created differs.; Tags differ.");
    // A hash shorter than the limit is shown whole and still gets the ellipsis; the 64-character
    // one below is cut to its first ten.
    EXPECT_EQ(differs.archiveHash, "abc\u2026");
    EXPECT_EQ(differs.archiveSize, "\u2014");
    EXPECT_EQ(differs.survivorSize, "2.00 kB");
    EXPECT_EQ(differs.archiveLocation, "~/Archive/a.wav");

    // With no differences left both metadata cells read "Same" and the pair counts as verified;
    // with differences the survivor cell joins them with "; ".
    info.metadataDifferences.clear();
    info.sha256 = std::string(64, 'f');
    const auto same = InspectorContent::duplicateComparison(model, copy, info);
    EXPECT_TRUE(same.verified);
    EXPECT_EQ(same.status, "Verified survivor");
    EXPECT_EQ(same.archiveMetadata, "Same");
    EXPECT_EQ(same.survivorMetadata, "Same");
    EXPECT_EQ(same.archiveHash, "ffffffffff\u2026");
}

TEST_F(InspectorContentTest, FocusedSourceMatchesTheIdExactly) {
    // Stops the test here, because front() on an empty list is undefined behaviour.
    ASSERT_FALSE(model.providers().empty());
    const ProviderInfo& first = model.providers().front();
    // Goes through the model's focus, as focusedSource reads it from there. Nullopt stands for
    // nothing focused and gives no source, like an unknown id, a wrong letter case, an empty id or
    // another prefix.
    const auto sourceFor = [&](std::optional<std::string> focus) {
        model.setFocused(std::move(focus));
        return InspectorContent::focusedSource(model);
    };
    EXPECT_EQ(sourceFor("provider:" + first.id.rawValue), first);
    EXPECT_EQ(sourceFor("provider:docker")->id, ProviderID("docker"));
    EXPECT_EQ(sourceFor("provider:Docker"), std::nullopt);
    EXPECT_EQ(sourceFor("provider:"), std::nullopt);
    EXPECT_EQ(sourceFor("c:docker"), std::nullopt);
    EXPECT_EQ(sourceFor(std::nullopt), std::nullopt);
}

TEST_F(InspectorContentTest, SourceDetailsListItsCoverageAndFailure) {
    // Copied by value, so it stays usable whatever later model updates do to the provider list.
    // The dereference needs docker to be among the fixture's providers.
    const ProviderInfo docker = *std::find_if(model.providers().begin(), model.providers().end(),
                                              [](const ProviderInfo& info) { return info.id == ProviderID("docker"); });
    EXPECT_EQ(InspectorContent::sourceBlocks(model, docker).size(), 3U) << "title, summary and divider only";

    model.updateResults([&](ScanResults& results) {
        // Coverage for two sources goes in along with a failure keyed by "docker". A fourth block
        // appears, whose section starts with the docker path and ends with the failure in the
        // danger tone.
        results.coverage = {LocationCoverage{.path = home + "/.docker", .providerID = "docker"},
                            LocationCoverage{.path = home + "/other", .providerID = "browserCaches"}};
        results.failed["docker"] = "docker did not answer";
    });
    const auto blocks = InspectorContent::sourceBlocks(model, docker);
    ASSERT_EQ(blocks.size(), 4U);
    const auto& lines = std::get<InspectorBlock::Section>(blocks[3].value).lines;
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].text, "~/.docker");
    EXPECT_EQ(lines[2].text, "This source failed: docker did not answer");
    EXPECT_EQ(lines[2].tone, InspectorTone::captionDanger);
}

TEST_F(InspectorContentTest, CleanupRuleSectionOnlyForAPathUnitAndPassedOnlyWithEvidenceWhenSelectable) {
    // The path and the hidden home source together lead to the Node.js download rule. No
    // assessment is attached yet, so the middle line shows the nosign symbol rather than a pass.
    Candidate unit = candidateAt(home + "/.nvm/.cache/src/node-v20.11.1", ProviderIDs::hiddenHomeCleanup);
    ASSERT_EQ(InspectorContent::cleanupRuleKind(model, unit), CleanupRuleKind::nodeDownload);
    const auto excluded = InspectorContent::cleanupRuleContent(model.localizer(), CleanupRuleKind::nodeDownload, unit);
    ASSERT_EQ(excluded.size(), 3U);
    EXPECT_EQ(excluded[0].text, "HS1 \u2014 Node.js downloads kept by nvm");
    EXPECT_EQ(excluded[1].symbol, "nosign");
    EXPECT_EQ(excluded[2].text, "Moved to the Trash only, one item at a time.");

    const Timestamp at = std::chrono::system_clock::now();
    // Attaching an assessment turns the middle line into a pass carrying the time of that
    // assessment.
    unit.editRare().cleanupRule = assessedAt(at);
    const auto passed = InspectorContent::cleanupRuleContent(model.localizer(), CleanupRuleKind::nodeDownload, unit);
    EXPECT_EQ(passed[1].text, "Every check passed at " + time(at) +
                                  ". They are made again when you review the plan and right before the move.");
    // The assessment is still attached, but an exclusion makes the unit unselectable, and that
    // outweighs the evidence: the line returns to nosign.
    unit.editRare().restrictions = {Restriction{Restriction::Excluded{"kept"}}};
    EXPECT_EQ(InspectorContent::cleanupRuleContent(model.localizer(), CleanupRuleKind::nodeDownload, unit)[1].symbol,
              "nosign");

    // Keeps the source and the location and changes the kind alone, which shows that the rule
    // needs a path unit and not just a matching location.
    Candidate image = unit;
    image.kind = CandidateKind{CandidateKind::DockerImage{"sha256:1"}};
    EXPECT_EQ(InspectorContent::cleanupRuleKind(model, image), std::nullopt);
}

TEST_F(InspectorContentTest, OptionalBlocksAreAbsentAndBothDividersStay) {
    // Reduces each block to the index of its variant alternative. The numbers 3, 4 and 5 used
    // below are positions for dividers, sections and the duplicate block, so reordering the
    // alternatives means changing them here too.
    const auto kinds = [](const std::vector<InspectorBlock>& blocks) {
        std::vector<std::size_t> result;
        for (const InspectorBlock& block : blocks) result.push_back(block.value.index());
        return result;
    };
    const auto count = [](const std::vector<std::size_t>& list, std::size_t kind) {
        return std::count(list.begin(), list.end(), kind);
    };
    Candidate plain = candidateAt(home + "/a");
    const auto bare = kinds(InspectorContent::candidateBlocks(model, plain));
    EXPECT_EQ(count(bare, 3), 2) << "two dividers";
    EXPECT_EQ(count(bare, 5), 0) << "no duplicate";
    EXPECT_EQ(count(bare, 4), 4) << "why, remove, back, restrictions";

    plain.evidence = {evidenceLine("Seen.", std::nullopt, Confidence::high)};
    plain.editRare().uncertainty = {"Maybe."};
    // An inspection with default contents still earns its section, because being present is what
    // counts.
    plain.editRare().inspection = ContentInspection{};
    plain.editRare().duplicate = duplicateOf("", "abc", {});
    const auto full = kinds(InspectorContent::candidateBlocks(model, plain));
    EXPECT_EQ(count(full, 3), 2);
    EXPECT_EQ(count(full, 5), 1);
    // The four sections of the bare candidate plus the three added here make seven. The duplicate
    // is counted under its own index, and the dividers stay at two.
    EXPECT_EQ(count(full, 4), 7) << "and evidence, inspection, uncertainty";
}

}  // namespace
}  // namespace qm
