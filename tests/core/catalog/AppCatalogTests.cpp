/*
 * Pins the messages that the L catalog functions build: the key, the English text and the
 * arguments kept beside it. Most tests hand rows to expectEntries, each with a catalog call
 * followed by those three expected values. A count goes in as a number and is kept as text, while
 * a message passed to another message stays a message in the arguments and lends its English to
 * the outer text. Entries with a date are checked field by field instead, because their expected
 * English is put together at run time.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "support/PinnedNumberFormat.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

TEST(ReviewListCatalog, StaticEntriesKeepTheirTypography) {
    expectEntries({
        {L::roomfind::checkboxPartlySelectedA11y(), "roomfind.checkbox.partlySelected.a11y", "Partly selected", {}},
        {L::roomfind::deleteRecommendedBlockerNeedsHomeAccess(),
         "roomfind.deleteRecommended.blocker.needsHomeAccess",
         "Grant access to your home folder first",
         {}},
        {L::roomfind::emptyScanning(),
         "roomfind.empty.scanning",
         "Scanning\u2026 results appear here as they are found.",
         {}},
        {L::roomfind::rowStatusKeptNotInspected(),
         "roomfind.rowStatus.keptNotInspected",
         "Kept \u2014 contents not inspected",
         {}},
        {L::roomfind::searchHelp(), "roomfind.search.help", "Search by name, path or owner (\u2318F)", {}},
        {L::roomfind::tabReviewFirstHelp(),
         "roomfind.tab.reviewFirst.help",
         "Show only Review first items (\u23183)",
         {}},
    });
    // Two separate calls give equal messages, so messages can be compared by value.
    EXPECT_EQ(L::roomfind::columnName(), L::roomfind::columnName());
}

// Covers the two kinds of argument, plain text and nested message. An empty text is still an
// argument: groupRowExcluded("") keeps one entry in its list, and its English keeps the space that
// follows the inserted text, giving " excluded".
TEST(ReviewListCatalog, ParametricEntriesInsertTextsAndNestedMessages) {
    // Built once and used both as the input and in the expected arguments. Its English, "Paused",
    // is what appears inside the outer texts.
    const auto reason = L::roomfind::groupRowPaused();
    expectEntries({
        {L::roomfind::rowNotSelectableHelp(reason),
         "roomfind.row.notSelectable.help",
         "Not selectable: Paused",
         {Argument::message(reason)}},
        {L::roomfind::rowStatusEligible("HS2"),
         "roomfind.rowStatus.eligible",
         "Eligible \u2014 every check of rule HS2 passed",
         {Argument::text("HS2")}},
        {L::roomfind::groupRowExcluded(""), "roomfind.groupRow.excluded", " excluded", {Argument::text("")}},
        {L::roomfind::tabA11y(reason, 3),
         "roomfind.tab.a11y",
         "Paused, \u23183",
         {Argument::message(reason), Argument::text("3")}},
    });
}

// The count 1 picks the singular and other counts, 0 included, pick the plural: "0 items", "1
// item", "1234 items". The number is stored even when it is 1, so the arguments do not depend on
// which wording was chosen. 1234 is written without a thousands separator, in the text as in the
// argument.
TEST(ReviewListCatalog, CountedEntriesSpellOneAndStoreEveryCount) {
    expectEntries({
        {L::roomfind::groupRowCount(0), "roomfind.groupRow.count", "0 items", {Argument::text("0")}},
        {L::roomfind::groupRowCount(1), "roomfind.groupRow.count", "1 item", {Argument::text("1")}},
        {L::roomfind::statusCancelled(1),
         "roomfind.status.cancelled",
         "Scan cancelled \u2014 partial results \u00b7 1 item",
         {Argument::text("1")}},
        {L::roomfind::statusSourcesFailed(0),
         "roomfind.status.sourcesFailed",
         "0 sources failed",
         {Argument::text("0")}},
        {L::roomfind::footerSelectionSummary(1, "2.1 GB"),
         "roomfind.footer.selectionSummary",
         "1 item selected \u00b7 about 2.1 GB estimated",
         {Argument::text("1"), Argument::text("2.1 GB")}},
        {L::roomfind::footerSelectionSummary(1234, "2.1 GB"),
         "roomfind.footer.selectionSummary",
         "1234 items selected \u00b7 about 2.1 GB estimated",
         {Argument::text("1234"), Argument::text("2.1 GB")}},
    });
}

// Each noun looks at the number it belongs to. statusScanning(2, 1, 1) gives "2 of 1 source": the
// total, 1, decides between "source" and "sources", and the number done, 2, has no say. Totals
// smaller than the number done are used because they tell the two apart; with 1 of 1 a mix-up
// would not show. The item count is judged separately, so statusPausedSource(source, 4, 1, 2) has
// "source" beside "items".
TEST(ReviewListCatalog, ProgressNounsFollowOnlyTheirOwnNumber) {
    // Any message with a known text would do as the source name. This one reads "Investigation
    // only", which the last two rows expect in the middle of their sentence.
    const auto source = L::roomfind::groupRowInvestigationOnly();
    expectEntries({
        {L::roomfind::statusScanning(2, 1, 1),
         "roomfind.status.scanning",
         "Scanning\u2026 2 of 1 source \u00b7 1 item",
         {Argument::text("2"), Argument::text("1"), Argument::text("1")}},
        {L::roomfind::statusPaused(0, 0, 5),
         "roomfind.status.paused",
         "Paused\u2026 0 of 0 sources \u00b7 5 items",
         {Argument::text("0"), Argument::text("0"), Argument::text("5")}},
        {L::roomfind::statusScanningSource(source, 1, 3, 1),
         "roomfind.status.scanningSource",
         "Scanning Investigation only\u2026 1 of 3 sources \u00b7 1 item",
         {Argument::message(source), Argument::text("1"), Argument::text("3"), Argument::text("1")}},
        {L::roomfind::statusPausedSource(source, 4, 1, 2),
         "roomfind.status.pausedSource",
         "Paused Investigation only\u2026 4 of 1 source \u00b7 2 items",
         {Argument::message(source), Argument::text("4"), Argument::text("1"), Argument::text("2")}},
    });
}

// Names and titles arrive as messages, even when they are verbatim text, and so are expected as
// message arguments, while the rule identifier "HS2" is a text argument. cleanupRuleHeading takes
// one of each, and the expected list keeps them in that order.
TEST(InspectorCatalog, StaticAndParametricEntries) {
    const auto name = LocalizedMessage::verbatim("DerivedData");
    const auto title = LocalizedMessage::verbatim("npm cache");
    // restrictionsLocked puts its own sentence after the nested text with just a space between
    // them, so a full stop there has to come from the message passed in.
    expectEntries({
        {L::inspector::sectionWhyItsHere(), "inspector.section.whyItsHere", "Why it's here", {}},
        {L::inspector::duplicateMatch(), "inspector.duplicate.match", "match", {}},
        {L::inspector::alwaysKeepTitle(name),
         "inspector.alwaysKeep.title",
         "Always keep \u201cDerivedData\u201d?",
         {Argument::message(name)}},
        {L::inspector::cleanupRuleHeading("HS2", title),
         "inspector.cleanupRule.heading",
         "HS2 \u2014 npm cache",
         {Argument::text("HS2"), Argument::message(title)}},
        {L::inspector::restrictionsLocked(title),
         "inspector.restrictions.locked",
         "npm cache Its size is shown either way.",
         {Argument::message(title)}},
    });
}

// The examined counts go through the number format, and 1234 becomes "1,234" both in the English
// and in the stored argument. The protectedInside row takes the same 1234 and expects "1234",
// which shows that grouping belongs to particular entries and not to counts in general. The noun
// still follows the number itself, with 1 giving "1 item".
TEST(InspectorCatalog, OnlyTheExaminedCountsAreGroupedInTheLocale) {
    // A named local, so that it lives until the end of the test and is in place while the rows
    // below are built. The expected comma relies on it.
    const testing::PinnedNumberFormat pinned;
    expectEntries({
        {L::inspector::inspectionExamined(1234, "4:26 AM"),
         "inspector.inspection.examined",
         "1,234 items examined 4:26 AM.",
         {Argument::text("1,234"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionExamined(0, "4:26 AM"),
         "inspector.inspection.examined",
         "0 items examined 4:26 AM.",
         {Argument::text("0"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionExaminedComplete(1, "4:26 AM"),
         "inspector.inspection.examinedComplete",
         "1 item examined 4:26 AM; everything inside was looked at.",
         {Argument::text("1"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionProtectedInside(1234),
         "inspector.inspection.protectedInside",
         "1234 protected items inside, for example:",
         {Argument::text("1234")}},
        {L::inspector::inspectionToReview(1),
         "inspector.inspection.toReview",
         "1 item to review before removing, for example:",
         {Argument::text("1")}},
    });
}

// Long texts are split into adjacent literals, which the language joins with nothing in between.
// The space at each break therefore has to be inside one of the pieces, and losing it changes the
// expected text. The arrows and curly quotes are written as escapes, so a plain "->" or a straight
// quote would not match.
TEST(HelperCatalog, StaticEntriesKeepTheirTypography) {
    expectEntries({
        {L::helper::statusAwaitingApproval(),
         "helper.status.awaitingApproval",
         "Waiting for approval in System Settings > Login Items & Extensions",
         {}},
        {L::helper::approveMessage(),
         "helper.approve.message",
         "macOS has added the helper and needs your approval before it can run. In System Settings \u2192 General "
         "\u2192 Login Items & Extensions, turn on Tide Well under \u201cAllow in the Background\u201d. This screen "
         "updates when you come back.",
         {}},
        {L::helper::validationProtectionProfileFallback(),
         "helper.validation.protectionProfileFallback",
         "protection profile",
         {}},
    });
}

// The integer types matter here. The signed code keeps its minus sign, giving "-60008", and the
// unsigned 4294967294 has to be written in full, since the same 32 bits read as signed would come
// out as -2. An empty path leaves "Invalid path: " with its trailing space, and the empty text is
// still stored.
TEST(HelperCatalog, ReplyAndValidationTextsWriteNumbersInDecimal) {
    // This text starts in lower case, so it reads on after "Protected: " in the
    // validationProtected row.
    const auto fallback = L::helper::validationProtectionProfileFallback();
    expectEntries({
        {L::helper::replyAuthorizationFailed(std::int32_t{-60008}),
         "helper.reply.authorizationFailed",
         "Authorization failed (-60008).",
         {Argument::text("-60008")}},
        {L::helper::replyMdutilExit(std::int32_t{1}),
         "helper.reply.mdutilExit",
         "mdutil exited with 1",
         {Argument::text("1")}},
        {L::helper::validationCallerMismatch(std::uint32_t{501}, std::uint32_t{4294967294U}),
         "helper.validation.callerMismatch",
         "The request names uid 501 but comes from uid 4294967294.",
         {Argument::text("501"), Argument::text("4294967294")}},
        {L::helper::validationProtected(fallback),
         "helper.validation.protected",
         "Protected: protection profile",
         {Argument::message(fallback)}},
        {L::helper::validationInvalidPath(""), "helper.validation.invalidPath", "Invalid path: ", {Argument::text("")}},
    });
}

// In contentsChanged the first count decides the noun and the second stands without one: (1, 3)
// gives "1 item then, 3 now", and (4, 1) gives "4 items then, 1 now". The two rows mix a one with
// a larger number in both orders, so choosing by the wrong count fails.
TEST(HelperCatalog, CountedFindingsChooseByTheirFirstCount) {
    // authRemovePrompt stores its arguments in the order of its parameters, count first, although
    // the English names the item before the count. Anything that refers to these arguments by
    // position has to follow the stored order and not the order in the sentence.
    expectEntries({
        {L::helper::removalContainsProtected(0),
         "helper.removal.containsProtected",
         "Contains 0 protected items.",
         {Argument::text("0")}},
        {L::helper::removalContainsProtected(1),
         "helper.removal.containsProtected",
         "Contains 1 protected item.",
         {Argument::text("1")}},
        {L::helper::removalContentsChanged(1, 3),
         "helper.removal.contentsChanged",
         "The contents changed after review (1 item then, 3 now).",
         {Argument::text("1"), Argument::text("3")}},
        {L::helper::removalContentsChanged(4, 1),
         "helper.removal.contentsChanged",
         "The contents changed after review (4 items then, 1 now).",
         {Argument::text("4"), Argument::text("1")}},
        {L::helper::authRemovePrompt(1, "Caches", "4:26 AM", "/Library/Caches"),
         "helper.auth.removePrompt",
         "Tide Well wants to permanently delete \u201cCaches\u201d (1 item, reviewed 4:26 AM) at /Library/Caches.",
         {Argument::text("1"), Argument::text("Caches"), Argument::text("4:26 AM"), Argument::text("/Library/Caches")}},
        {L::helper::authRemovePrompt(2, "Caches", "4:26 AM", "/Library/Caches"),
         "helper.auth.removePrompt",
         "Tide Well wants to permanently delete \u201cCaches\u201d (2 items, reviewed 4:26 AM) at /Library/Caches.",
         {Argument::text("2"), Argument::text("Caches"), Argument::text("4:26 AM"), Argument::text("/Library/Caches")}},
    });
}

// Covers counts with and without a noun. The button puts its count in brackets, "Put Back All
// (1)", so no word depends on it, while the moved counts choose between "item" and "items". Times
// and report names come in as finished text and are inserted as they are.
TEST(HistoryCatalog, PutBackEntries) {
    expectEntries({
        {L::history::putBackRowPuttingBack(), "history.putBack.row.puttingBack", "Putting back\u2026", {}},
        {L::history::putBackStatusCannotCheck(), "history.putBack.status.cannotCheck", "Can't be checked", {}},
        {L::history::putBackCleanupButtonPutBackAll(1),
         "history.putBack.cleanup.button.putBackAll",
         "Put Back All (1)",
         {Argument::text("1")}},
        {L::history::putBackStatusBackInPlaceAt("4:26 AM"),
         "history.putBack.status.backInPlaceAt",
         "Back in place \u00b7 4:26 AM",
         {Argument::text("4:26 AM")}},
        {L::history::putBackCleanupMovedCount(0),
         "history.putBack.cleanup.movedCount",
         "0 items moved to the Trash",
         {Argument::text("0")}},
        {L::history::putBackCleanupMovedCountWithReport(1, "2026-12-16 042600"),
         "history.putBack.cleanup.movedCountWithReport",
         "1 item moved to the Trash \u00b7 report 2026-12-16 042600",
         {Argument::text("1"), Argument::text("2026-12-16 042600")}},
    });
}

// The item count and the cleanup count are judged independently. The rows cover one and one, two
// items from one cleanup, and one item from zero cleanups, so an entry that used a single count
// for both nouns would fail the second or the third row. The size between them is ready-made text
// and affects neither noun.
TEST(HistoryCatalog, ReadySummaryGivesEachNounItsOwnPlural) {
    expectEntries({
        {L::history::putBackSummaryReady(1, "1 MB", 1),
         "history.putBack.summary.ready",
         "1 item can be put back \u00b7 1 MB \u00b7 from 1 cleanup",
         {Argument::text("1"), Argument::text("1 MB"), Argument::text("1")}},
        {L::history::putBackSummaryReady(2, "3 MB", 1),
         "history.putBack.summary.ready",
         "2 items can be put back \u00b7 3 MB \u00b7 from 1 cleanup",
         {Argument::text("2"), Argument::text("3 MB"), Argument::text("1")}},
        {L::history::putBackSummaryReady(1, "3 MB", 0),
         "history.putBack.summary.ready",
         "1 item can be put back \u00b7 3 MB \u00b7 from 0 cleanups",
         {Argument::text("1"), Argument::text("3 MB"), Argument::text("0")}},
    });
}

// The same message is checked alone and then nested. By itself it reads missing "excludedPaths",
// with no capital and no full stop, which lets the outer entry place it in brackets inside its own
// sentence. The outer message keeps it as a message argument, next to the file name as text.
TEST(SavedFileCatalog, DamagedFileNestsTheMissingFieldMessage) {
    const auto missing = L::files::problemMissingKey("excludedPaths");
    expectEntries({
        {missing, "files.problem.missingKey", "missing \"excludedPaths\"", {Argument::text("excludedPaths")}},
        {L::files::problemDamaged("settings.json", missing),
         "files.problem.damaged",
         "settings.json is damaged or not a file Tide Well wrote (missing \"excludedPaths\").",
         {Argument::text("settings.json"), Argument::message(missing)}},
        {L::files::errorReadableNotSetAside("exclusions.json"),
         "files.error.readableNotSetAside",
         "exclusions.json can be read, so it was not set aside.",
         {Argument::text("exclusions.json")}},
        {L::menu::viewShowReviewFirst(), "menu.view.showReviewFirst", "Show Review first", {}},
    });
}

// The entries differ in where they put the reason: authFailed begins with it and adds its own
// sentence, while helperTestNoAnswer introduces it with a colon and ends with it. The nested
// English goes in whole, with its own full stops, so the position of the reason decides what
// punctuation the outer text still has to supply.
TEST(AppModelCatalog, ReasonsComeFirstOrLastAsTheirTextsSay) {
    const auto cancelled = L::model::authCancelled();
    // The two Spotlight rows share their sentences. The variant with output adds the tool's text
    // in brackets at the end and stores it as a second argument.
    expectEntries({
        {L::model::authFailed(cancelled),
         "model.auth.failed",
         "Authentication was cancelled. Nothing was removed. Nothing was removed.",
         {Argument::message(cancelled)}},
        {L::model::helperTestNoAnswer(cancelled),
         "model.helper.test.noAnswer",
         "No answer from the helper: Authentication was cancelled. Nothing was removed.",
         {Argument::message(cancelled)}},
        {L::model::helperTestTesting(), "model.helper.test.testing", "Testing\u2026", {}},
        {L::model::spotlightRebuildRequested("Macintosh HD"),
         "model.spotlight.rebuildRequested",
         "Rebuild requested for 'Macintosh HD'. macOS decides when indexing finishes; searches may be incomplete "
         "meanwhile.",
         {Argument::text("Macintosh HD")}},
        {L::model::spotlightRebuildRequestedWithOutput("Data", "ok"),
         "model.spotlight.rebuildRequestedWithOutput",
         "Rebuild requested for 'Data'. macOS decides when indexing finishes; searches may be incomplete meanwhile. "
         "(ok)",
         {Argument::text("Data"), Argument::text("ok")}},
    });
}

// Counts on both sides of one: 0 and 2 take "items", and 1 takes "item". The number is part of the
// sentence in all three, so it is stored each time.
TEST(AppModelCatalog, AuthenticationReasonCountsThePlanItems) {
    expectEntries({
        {L::model::authReason(0), "model.auth.reason", "Confirm removing 0 reviewed items.", {Argument::text("0")}},
        {L::model::authReason(1), "model.auth.reason", "Confirm removing 1 reviewed item.", {Argument::text("1")}},
        {L::model::authReason(2), "model.auth.reason", "Confirm removing 2 reviewed items.", {Argument::text("2")}},
    });
}

// The date is passed as a value with its styles and not as finished text, so this test does not
// spell out the English it expects. It asks the date argument for its own English and builds the
// sentence around that.
TEST(AppModelCatalog, ValidationNoteTakesADateArgument) {
    // The point in time is arbitrary for this test, since the same date feeds both the entry and
    // the expected argument.
    const MessageDate date{Timestamp{std::chrono::seconds{1797395160}}, DateStyle::abbreviated, TimeStyle::shortened};
    const auto argument = Argument::date(date);
    const auto note = L::model::reportValidationNote(date);
    EXPECT_EQ(note.key, "model.report.validationNote");
    // Comparing with the argument's own English keeps the test independent of how a date is
    // written where it runs.
    EXPECT_EQ(note.english, "Validation run against a fixture home (" + argument.english() + ").");
    // The braces hold a single element and so no comma, which is why the macro needs no extra
    // parentheses around them.
    EXPECT_EQ(note.arguments(), std::vector<Argument>{argument});
}

// These counts stay ungrouped: 1234 gives "Delete 1234 Items Permanently". The noun has a capital
// on the buttons and none in the title and the summaries, so each entry carries its own pair of
// singular and plural words. Sizes are finished texts and are stored in the order in which they
// are passed.
TEST(PlanSheetCatalog, ButtonsAndSummariesSpellOneAndWriteOtherCountsUngrouped) {
    // The inspector test shows that grouping under this format gives "1,234". With it in place
    // here, the plain "1234" shows that these entries do not use grouping, whatever the format of
    // the machine.
    const testing::PinnedNumberFormat pinned;
    expectEntries({
        {L::plan::checkingTitle(1),
         "plan.checking.title",
         "Checking 1 selected item again\u2026",
         {Argument::text("1")}},
        {L::plan::reviewButtonMoveToTrash(0),
         "plan.review.button.moveToTrash",
         "Move 0 Items to Trash",
         {Argument::text("0")}},
        {L::plan::reviewButtonDeletePermanently(1234),
         "plan.review.button.deletePermanently",
         "Delete 1234 Items Permanently",
         {Argument::text("1234")}},
        {L::plan::reviewSummaryFreedNow(1, "3 GB", "1 GB"),
         "plan.review.summary.freedNow",
         "1 item \u00b7 about 3 GB estimated \u00b7 about 1 GB freed right away",
         {Argument::text("1"), Argument::text("3 GB"), Argument::text("1 GB")}},
        {L::plan::reviewSummaryNothingFreedYet(2, "3 GB"),
         "plan.review.summary.nothingFreedYet",
         "2 items \u00b7 about 3 GB estimated \u00b7 nothing freed until the Trash is emptied",
         {Argument::text("2"), Argument::text("3 GB")}},
    });
}

// The number of apps picks the words and is then dropped: the argument list holds the names alone.
// With 1 the text says "is running" and "Quit it", with 2 "are running" and "Quit them". The names
// arrive already joined, as in "Logic Pro, Xcode", so the entry cannot tell their number from the
// text and the caller has to pass a count that agrees with it.
TEST(PlanSheetCatalog, RunningAppCountOnlyChoosesTheWords) {
    expectEntries({
        {L::plan::reviewAppsRunningQuitYourself("Logic Pro", 1),
         "plan.review.appsRunning.quitYourself",
         "Logic Pro is running. Quit it yourself, then check again: anything an app writes while quitting would "
         "differ from what you reviewed, and an item whose app still runs is skipped.",
         {Argument::text("Logic Pro")}},
        {L::plan::reviewAppsRunningQuitYourself("Logic Pro, Xcode", 2),
         "plan.review.appsRunning.quitYourself",
         "Logic Pro, Xcode are running. Quit them yourself, then check again: anything an app writes while quitting "
         "would differ from what you reviewed, and an item whose app still runs is skipped.",
         {Argument::text("Logic Pro, Xcode")}},
        {L::plan::reviewAppsRunningQuitFirst("Xcode", 1),
         "plan.review.appsRunning.quitFirst",
         "Xcode is running. Quit first: anything an app writes while quitting would differ from what you reviewed, "
         "and that item would be skipped.",
         {Argument::text("Xcode")}},
    });
}

// Reasons and item names are nested as messages, while sizes and the action are plain text. The
// reason brings its own full stop, so outcomeSkipped adds nothing after it.
TEST(PlanSheetCatalog, OutcomesAndProgressNestTheirMessages) {
    const auto reason = L::planner::reasonNotInScanResults();
    const auto name = LocalizedMessage::verbatim("DerivedData");
    // In resultCounts the numbers go to succeeded, partly, skipped and failed, in that order. The
    // 3 and the 1 differ from each other and from the zeros, so moving either to another place
    // fails. Zeros are written out and not left out of the line.
    expectEntries({
        {L::plan::outcomePartlyRemoved("12 MB", reason),
         "plan.outcome.partlyRemoved",
         "Partly removed (12 MB). No longer in the scan results.",
         {Argument::text("12 MB"), Argument::message(reason)}},
        {L::plan::outcomeSkipped(reason),
         "plan.outcome.skipped",
         "Skipped: No longer in the scan results.",
         {Argument::message(reason)}},
        {L::plan::progressCurrentItem(1, 3, name, "move to trash"),
         "plan.progress.currentItem",
         "Item 1 of 3: DerivedData \u2014 checking again, then move to trash",
         {Argument::text("1"), Argument::text("3"), Argument::message(name), Argument::text("move to trash")}},
        {L::plan::resultCounts(3, 0, 1, 0),
         "plan.result.counts",
         "3 succeeded \u00b7 0 partly \u00b7 1 skipped \u00b7 0 failed",
         {Argument::text("3"), Argument::text("0"), Argument::text("1"), Argument::text("0")}},
        {L::plan::reviewMethodLabel(), "plan.review.method.label", "Files and folders:", {}},
    });
}

// These texts use straight single quotes, 'Protected', where the inspector and Spotlight entries
// use typographic ones, so the quotes cannot be unified without changing the expected text.
// reasonProtectedDefault reads the same as the helper's validationProtected with its fallback, but
// it is an entry of its own with its own key and no arguments.
TEST(PlannerCatalog, RefusalsQuoteNestedNamesWithStraightQuotes) {
    const auto protectedClass = LocalizedMessage::verbatim("Protected");
    expectEntries({
        {L::planner::reasonClassNeverDeletable(protectedClass),
         "planner.reason.classNeverDeletable",
         "Class 'Protected' is never deletable.",
         {Argument::message(protectedClass)}},
        {L::planner::reasonContainsProtected(1),
         "planner.reason.containsProtected",
         "Contains 1 protected item.",
         {Argument::text("1")}},
        {L::planner::reasonContainsProtected(2),
         "planner.reason.containsProtected",
         "Contains 2 protected items.",
         {Argument::text("2")}},
        {L::planner::reasonSurvivorSelected("/Users/a/Archive/x.mov"),
         "planner.reason.survivorSelected",
         "Its verified survivor (/Users/a/Archive/x.mov) is also selected for deletion.",
         {Argument::text("/Users/a/Archive/x.mov")}},
        {L::planner::reasonProtectedDefault(), "planner.reason.protectedDefault", "Protected: protection profile", {}},
    });
}

// formatRowCount chooses between "plug-in" and "plug-ins" by its count, and takes the size as
// finished text, so "Zero KB" goes through unchanged. foldersSummaryRead has two numbers and no
// noun, so neither affects the wording. Paths are inserted as given, with the leading ~ left as it
// is.
TEST(PluginCleanerCatalog, PageEntries) {
    expectEntries({
        {L::plugins::formatRowCount(1, "12 MB"),
         "plugins.formatRow.count",
         "1 plug-in \u00b7 12 MB",
         {Argument::text("1"), Argument::text("12 MB")}},
        {L::plugins::formatRowCount(0, "Zero KB"),
         "plugins.formatRow.count",
         "0 plug-ins \u00b7 Zero KB",
         {Argument::text("0"), Argument::text("Zero KB")}},
        {L::plugins::foldersSummaryRead(3, 5),
         "plugins.folders.summary.read",
         "3 of 5 read",
         {Argument::text("3"), Argument::text("5")}},
        {L::plugins::formatRowFolderAccessRequired("~/Library/Audio/Plug-Ins/VST3"),
         "plugins.formatRow.folder.accessRequired",
         "~/Library/Audio/Plug-Ins/VST3 (access required)",
         {Argument::text("~/Library/Audio/Plug-Ins/VST3")}},
        {L::plugins::headerMachineAppleSiliconRosetta("15.2"),
         "plugins.header.machine.appleSiliconRosetta",
         "Apple silicon \u00b7 macOS 15.2 \u00b7 Rosetta",
         {Argument::text("15.2")}},
        {L::plugins::statusScanning(7),
         "plugins.status.scanning",
         "Scanning plug-in folders\u2026 7 found",
         {Argument::text("7")}},
    });
}

// The number of plug-ins moved decides the noun, and the number not moved stands alone: (1, 1)
// gives "Moved 1 plug-in to the Trash; 1 not moved", and (3, 2) gives "Moved 3 plug-ins to the
// Trash; 2 not moved". Both counts are stored, in that order. Zero takes the plural, as elsewhere.
TEST(PluginCleanerCatalog, LastRunChoosesOnlyByTheMovedCount) {
    expectEntries({
        {L::plugins::lastRunMovedSomeNotMoved(1, 1),
         "plugins.lastRun.movedSomeNotMoved",
         "Moved 1 plug-in to the Trash; 1 not moved. The space is freed when the Trash is emptied.",
         {Argument::text("1"), Argument::text("1")}},
        {L::plugins::lastRunMovedSomeNotMoved(3, 2),
         "plugins.lastRun.movedSomeNotMoved",
         "Moved 3 plug-ins to the Trash; 2 not moved. The space is freed when the Trash is emptied.",
         {Argument::text("3"), Argument::text("2")}},
        {L::plugins::lastRunMoved(0),
         "plugins.lastRun.moved",
         "Moved 0 plug-ins to the Trash. The space is freed when the Trash is emptied.",
         {Argument::text("0")}},
    });
}

// As with the running apps on the plan sheet, the count is used to pick a word and is not stored.
// One host "loads" and two hosts "load", while the names come as one joined text that is the
// single argument.
TEST(PluginCleanerCatalog, HostCountOnlyChoosesTheVerb) {
    expectEntries({
        {L::plugins::modeManualFormatsKept("Logic Pro", 1),
         "plugins.mode.manual.formatsKept",
         "Formats Logic Pro loads stay kept.",
         {Argument::text("Logic Pro")}},
        {L::plugins::modeManualFormatsKept("Logic Pro, another host", 2),
         "plugins.mode.manual.formatsKept",
         "Formats Logic Pro, another host load stay kept.",
         {Argument::text("Logic Pro, another host")}},
    });
    // Pins just the opening words, so the rest of this text can change without touching the test.
    EXPECT_TRUE(L::plugins::inventoryRootNotGranted().english.starts_with("Not granted"));
}

// Messages about a single read or program are nested in messages about the whole bundle. Whether
// the inner text brings a full stop differs: tooLarge has none, so bundleProblemInfoPlist adds it,
// while sliceUnusable ends with the one that notMachO brings. A change to the end of an inner text
// therefore shows up in each outer text that uses it.
TEST(PluginBundleCatalog, ReadFailuresNestInBundleProblems) {
    const auto notMachO = L::plugins::machONotMachO();
    // The limit is written as passed, with "KB" after it: 1024 gives "1024 KB", without any
    // conversion.
    const auto tooLarge = L::plugins::bundleReadTooLarge("Info.plist", 1024);
    // The program type is unsigned and given at the top of its 32-bit range. Read as signed, the
    // same bits would be written as -1 and not as 4294967295.
    expectEntries({
        {tooLarge,
         "plugins.bundleRead.tooLarge",
         "Info.plist is larger than 1024 KB",
         {Argument::text("Info.plist"), Argument::text("1024")}},
        {L::plugins::bundleProblemInfoPlist(tooLarge),
         "plugins.bundleProblem.infoPlist",
         "Its Info.plist could not be used: Info.plist is larger than 1024 KB.",
         {Argument::message(tooLarge)}},
        {L::plugins::bundleProblemExecutable(notMachO),
         "plugins.bundleProblem.executable",
         "Its program could not be recognised: It is not a Mach-O program..",
         {Argument::message(notMachO)}},
        {L::plugins::machOSliceUnusable(notMachO),
         "plugins.machO.sliceUnusable",
         "A slice of it is not usable: It is not a Mach-O program.",
         {Argument::message(notMachO)}},
        {L::plugins::machONotLoadable(std::uint32_t{4294967295U}),
         "plugins.machO.notLoadable",
         "It is not a bundle, library or program a host loads (Mach-O type 4294967295).",
         {Argument::text("4294967295")}},
        {L::plugins::bundleReadNotPropertyList(),
         "plugins.bundleRead.notPropertyList",
         "it is not a property list",
         {}},
    });
}

// Covers notes with a count and a second value. In tooDeep(2, 3) the first number decides
// "folders", and the second is the depth that the sentence mentions. With a count of 1, notBundles
// says "1 file with a VST3 name", so the words after the noun are in the singular too.
TEST(PluginInventoryCatalog, FolderNotesAndCandidates) {
    // joined() makes one message from several, with the separator placed between them, so the
    // whole list travels as a single message argument. The 5 in the first row is passed separately
    // and need not match the two details listed.
    const auto details = LocalizedMessage::joined(
        {L::plugins::bundleReadMissing("Info.plist"), L::plugins::bundleReadSymlink("Contents")}, "; ");
    expectEntries({
        {L::plugins::inventoryNoteUnreadable(5, details),
         "plugins.inventory.note.unreadable",
         "5 bundles could not be read: Info.plist is missing; Contents is a symbolic link",
         {Argument::text("5"), Argument::message(details)}},
        {L::plugins::inventoryNoteNotBundles(1, "VST3"),
         "plugins.inventory.note.notBundles",
         "1 file with a VST3 name that is not a bundle",
         {Argument::text("1"), Argument::text("VST3")}},
        {L::plugins::inventoryNoteTooDeep(2, 3),
         "plugins.inventory.note.tooDeep",
         "2 folders deeper than 3 vendor folders, not opened",
         {Argument::text("2"), Argument::text("3")}},
        {L::plugins::inventoryBundleEvidence("AU", "~/Library/Audio/Plug-Ins/Components"),
         "plugins.inventory.bundle.evidence",
         "A AU bundle in ~/Library/Audio/Plug-Ins/Components",
         {Argument::text("AU"), Argument::text("~/Library/Audio/Plug-Ins/Components")}},
        {L::plugins::inventoryBundleSummaryUser("AU (Component)"),
         "plugins.inventory.bundle.summary.user",
         "A AU (Component) plug-in installed in your plug-in folder.",
         {Argument::text("AU (Component)")}},
        {L::plugins::formatNameVst2(), "plugins.format.name.vst2", "VST (VST2)", {}},
    });
}

TEST(PluginRulesCatalog, KeepReasonsAndRunningHosts) {
    // The list mixes a verbatim name with a catalog entry, and the two are joined with a comma in
    // the English. Both keep entries below expect this same joined message as an argument.
    const auto hosts =
        LocalizedMessage::joined({LocalizedMessage::verbatim("Logic Pro"), L::plugins::anotherHost()}, ", ");
    const auto note = L::plugins::compatNoteDefault();
    // keepConditional takes two messages, hosts first and note second, and both are expected as
    // message arguments, so neither is reduced to its English.
    expectEntries({
        {L::plugins::keepConditional(hosts, note),
         "plugins.keep.conditional",
         "Logic Pro, another host may load it (under a condition)",
         {Argument::message(hosts), Argument::message(note)}},
        {L::plugins::keepNotDocumented(hosts),
         "plugins.keep.notDocumented",
         "Not documented for Logic Pro, another host, so kept",
         {Argument::message(hosts)}},
        {L::plugins::rulesProcessHostRunningMany("Ableton Live, Logic Pro, REAPER", std::int32_t{311}),
         "plugins.rules.process.hostRunning.many",
         "Ableton Live, Logic Pro, REAPER and others are running (pid 311 \u2026). Quit them, then check again: a host "
         "may have plug-ins loaded, and a scanner or installer may be using this folder.",
         {Argument::text("Ableton Live, Logic Pro, REAPER"), Argument::text("311")}},
        {L::plugins::rulesProcessHostRunningOne("Logic Pro", std::int32_t{42}),
         "plugins.rules.process.hostRunning.one",
         "Logic Pro is running (pid 42). Quit it, then check again: a host may have plug-ins loaded, and a scanner or "
         "installer may be using this folder.",
         {Argument::text("Logic Pro"), Argument::text("42")}},
        {L::plugins::rulesFactIdentifierVersion("com.vendor.synth", "2.1"),
         "plugins.rules.fact.identifierVersion",
         "Bundle identifier com.vendor.synth, version 2.1.",
         {Argument::text("com.vendor.synth"), Argument::text("2.1")}},
    });
}

// Shows how values from elsewhere end up in the settings texts. A file problem is nested as a
// message at the end and closes the paragraph with its own full stop. An empty provider reason
// leaves "browserCaches failed: " with the trailing space and an empty second argument, so the
// number of arguments stays the same whether or not there is a reason.
TEST(SettingsCatalog, ScreensAndLabels) {
    const auto problem = L::files::problemUnreadable("settings.json", "Permission denied");
    const auto rule = LocalizedMessage::verbatim("Audio files");
    // languageAutomaticCurrent is given the english field of another entry, which is a plain
    // string, so the expected argument is a text and not a message. The Korean name is written
    // with escapes, and the same three characters have to appear in the option, in the sentence
    // and in the argument.
    expectEntries({
        {L::privacy::policyButton(), "privacy.policy.button", "Privacy Policy", {}},
        {L::settings::languageOptionKorean(), "settings.language.option.korean", "\ud55c\uad6d\uc5b4", {}},
        {L::settings::languageOptionAutomatic(),
         "settings.language.option.automatic",
         "Automatic \u2014 Follow macOS",
         {}},
        {L::settings::languageAutomaticCurrent(L::settings::languageOptionKorean().english),
         "settings.language.automatic.current",
         "Now: \ud55c\uad6d\uc5b4",
         {Argument::text("\ud55c\uad6d\uc5b4")}},
        {L::settings::scopeSettingsUnreadableMessage(problem),
         "settings.scope.settingsUnreadable.message",
         "Tide Well scans and removes nothing until it can read them: they include the folders you chose not to "
         "scan. Changes made meanwhile are not saved. settings.json could not be read (Permission denied).",
         {Argument::message(problem)}},
        {L::settings::protectionTurnOffRuleMessage(rule),
         "settings.protection.turnOffRule.message",
         "\u201cAudio files\u201d stops protecting matching items in future scans. Items it protects could then be "
         "offered for removal. Nothing is removed without your review.",
         {Argument::message(rule)}},
        {L::settings::scopeCoverageProviderFailed("browserCaches", ""),
         "settings.scope.coverage.providerFailed",
         "browserCaches failed: ",
         {Argument::text("browserCaches"), Argument::text("")}},
    });
}

// The noun is followed by a further word, "on", so the singular has to change in the middle of the
// text: "1 rule on" between "0 rules on" and "2 rules on".
TEST(SettingsCatalog, RuleCountSpellsOne) {
    expectEntries({
        {L::settings::protectionProfileRulesOn(0),
         "settings.protection.profile.rulesOn",
         "0 rules on",
         {Argument::text("0")}},
        {L::settings::protectionProfileRulesOn(1),
         "settings.protection.profile.rulesOn",
         "1 rule on",
         {Argument::text("1")}},
        {L::settings::protectionProfileRulesOn(2),
         "settings.protection.profile.rulesOn",
         "2 rules on",
         {Argument::text("2")}},
    });
}

// The sidebar entry and the settings title have the same English, "Protection & exclusions", under
// two keys. Their key is what tells them apart, so merging them because the texts match would fail
// one of the two rows.
TEST(SidebarAndToolbarCatalog, EntriesWithSharedTextsKeepTheirOwnKeys) {
    expectEntries({
        {L::sidebar::protection(), "sidebar.protection", "Protection & exclusions", {}},
        {L::settings::protectionTitle(), "settings.protection.title", "Protection & exclusions", {}},
        {L::sidebar::roomfind(), "sidebar.roomfind", "Tide Well", {}},
        {L::sidebar::footerValidationModeHelp("/tmp/home"),
         "sidebar.footer.validationMode.help",
         "Validation mode: /tmp/home is used as the home folder.",
         {Argument::text("/tmp/home")}},
        {L::toolbar::inspectorHelpHide(), "toolbar.inspector.helpHide", "Hide details", {}},
        {L::toolbar::rescanHelp(), "toolbar.rescan.help", "Scan again (read-only)", {}},
    });
}

// The kind of quote belongs to the entry: the title and the button put the volume name in single
// curly quotes, and the authentication reason puts it in double ones. The name is stored without
// quotes, as bare text.
TEST(SpotlightCatalog, VolumeNamesStandBetweenTypographicQuotes) {
    // This section has a cancelled message of its own, which says that nothing was requested,
    // where the one in the model section says that nothing was removed. The two are not
    // interchangeable as nested reasons.
    const auto cancelled = L::spotlight::authCancelled();
    expectEntries({
        {L::spotlight::confirmTitle("Data"),
         "spotlight.confirm.title",
         "Rebuild the Spotlight index for \u2018Data\u2019?",
         {Argument::text("Data")}},
        {L::spotlight::rebuildButton("Data"),
         "spotlight.rebuild.button",
         "Rebuild Index for \u2018Data\u2019",
         {Argument::text("Data")}},
        {L::spotlight::authReason("Macintosh HD"),
         "spotlight.auth.reason",
         "Confirm requesting a Spotlight index rebuild for \u201cMacintosh HD\u201d.",
         {Argument::text("Macintosh HD")}},
        {L::spotlight::authFailed(cancelled),
         "spotlight.auth.failed",
         "Authentication was cancelled. Nothing was requested. Nothing was requested.",
         {Argument::message(cancelled)}},
        {L::spotlight::checkingVolumes(), "spotlight.checkingVolumes", "Checking volumes\u2026", {}},
        {L::spotlight::statusUnknownOutput("maybe"),
         "spotlight.status.unknownOutput",
         "Unknown (maybe)",
         {Argument::text("maybe")}},
    });
}

// The count decides between "processes" and "process", and the note in brackets stays the same for
// both.
TEST(SpotlightCatalog, ActivityCountSpellsOne) {
    expectEntries({
        {L::spotlight::activityRunning(0),
         "spotlight.activity.running",
         "0 Spotlight processes running (a heuristic; macOS does not report indexing progress).",
         {Argument::text("0")}},
        {L::spotlight::activityRunning(1),
         "spotlight.activity.running",
         "1 Spotlight process running (a heuristic; macOS does not report indexing progress).",
         {Argument::text("1")}},
    });
}

// Version numbers are passed as text, so "3.0" and "15.0" keep their final zero. problemDetail
// puts the nested problem first and follows it with a fixed sentence, which relies on the full
// stop that the problem brings.
TEST(UpdatesCatalog, PageEntries) {
    const auto offline = L::updates::problemOffline();
    // The noun in multipleListings does not follow its number: 1 gives "1 listings", unlike the
    // counted entries in the other sections.
    expectEntries({
        {L::updates::checking(), "updates.checking", "Checking the App Store\u2026", {}},
        {L::updates::invalidMultipleListings(1),
         "updates.invalid.multipleListings",
         "1 listings",
         {Argument::text("1")}},
        {L::updates::problemDetail(offline),
         "updates.problem.detail",
         "This Mac seems to be offline. This doesn't mean Tide Well is up to date.",
         {Argument::message(offline)}},
        {L::updates::outcomeNeedsMacOSTitle("3.0", "15.0"),
         "updates.outcome.needsMacOS.title",
         "Version 3.0 needs macOS 15.0 or later",
         {Argument::text("3.0"), Argument::text("15.0")}},
        {L::updates::installedVersion("2.4.1"),
         "updates.installedVersion",
         "Tide Well 2.4.1",
         {Argument::text("2.4.1")}},
    });
}

// Combines a date with a text argument. As in the validation note test, the expected sentence is
// built from the date argument's own English, because the written form of a date is not fixed
// here.
TEST(UpdatesCatalog, DateArgumentsKeepTheirDateAndEnglish) {
    const MessageDate checked{Timestamp{std::chrono::seconds{1797395160}}, DateStyle::abbreviated,
                              TimeStyle::shortened};
    // Made from the same value that the entry receives, so it serves both as the expected first
    // argument and as the source of the expected wording.
    const auto date = Argument::date(checked);
    const auto message = L::updates::problemLastAnswer(checked, "2.4.1");
    EXPECT_EQ(message.key, "updates.problem.lastAnswer");
    EXPECT_EQ(message.english,
              "At the last check that got an answer, " + date.english() + ", the App Store listed version 2.4.1.");
    // The date comes first and the version second, as in the sentence. The outer parentheses are
    // needed because the list has a comma inside its braces, which the macro would otherwise take
    // as the start of another argument.
    EXPECT_EQ(message.arguments(), (std::vector<Argument>{date, Argument::text("2.4.1")}));
}

}  // namespace
}  // namespace qm
