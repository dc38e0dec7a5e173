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
        {L::roomfind::deleteRecommendedBlockerNeedsHomeAccess(), "roomfind.deleteRecommended.blocker.needsHomeAccess",
         "Grant access to your home folder first", {}},
        {L::roomfind::emptyScanning(), "roomfind.empty.scanning", "Scanning\u2026 results appear here as they are found.",
         {}},
        {L::roomfind::rowStatusKeptNotInspected(), "roomfind.rowStatus.keptNotInspected",
         "Kept \u2014 contents not inspected", {}},
        {L::roomfind::searchHelp(), "roomfind.search.help", "Search by name, path or owner (\u2318F)", {}},
        {L::roomfind::tabReviewFirstHelp(), "roomfind.tab.reviewFirst.help", "Show only Review first items (\u23183)",
         {}},
    });
    EXPECT_EQ(L::roomfind::columnName(), L::roomfind::columnName());
}

TEST(ReviewListCatalog, ParametricEntriesInsertTextsAndNestedMessages) {
    const auto reason = L::roomfind::groupRowPaused();
    expectEntries({
        {L::roomfind::rowNotSelectableHelp(reason), "roomfind.row.notSelectable.help", "Not selectable: Paused",
         {Argument::message(reason)}},
        {L::roomfind::rowStatusEligible("HS2"), "roomfind.rowStatus.eligible",
         "Eligible \u2014 every check of rule HS2 passed", {Argument::text("HS2")}},
        {L::roomfind::groupRowExcluded(""), "roomfind.groupRow.excluded", " excluded", {Argument::text("")}},
        {L::roomfind::tabA11y(reason, 3), "roomfind.tab.a11y", "Paused, \u23183",
         {Argument::message(reason), Argument::text("3")}},
    });
}

TEST(ReviewListCatalog, CountedEntriesSpellOneAndStoreEveryCount) {
    expectEntries({
        {L::roomfind::groupRowCount(0), "roomfind.groupRow.count", "0 items", {Argument::text("0")}},
        {L::roomfind::groupRowCount(1), "roomfind.groupRow.count", "1 item", {Argument::text("1")}},
        {L::roomfind::statusCancelled(1), "roomfind.status.cancelled", "Scan cancelled \u2014 partial results \u00b7 1 item",
         {Argument::text("1")}},
        {L::roomfind::statusSourcesFailed(0), "roomfind.status.sourcesFailed", "0 sources failed",
         {Argument::text("0")}},
        {L::roomfind::footerSelectionSummary(1, "2.1 GB"), "roomfind.footer.selectionSummary",
         "1 item selected \u00b7 about 2.1 GB estimated", {Argument::text("1"), Argument::text("2.1 GB")}},
        {L::roomfind::footerSelectionSummary(1234, "2.1 GB"), "roomfind.footer.selectionSummary",
         "1234 items selected \u00b7 about 2.1 GB estimated", {Argument::text("1234"), Argument::text("2.1 GB")}},
    });
}

TEST(ReviewListCatalog, ProgressNounsFollowOnlyTheirOwnNumber) {
    const auto source = L::roomfind::groupRowInvestigationOnly();
    expectEntries({
        {L::roomfind::statusScanning(2, 1, 1), "roomfind.status.scanning", "Scanning\u2026 2 of 1 source \u00b7 1 item",
         {Argument::text("2"), Argument::text("1"), Argument::text("1")}},
        {L::roomfind::statusPaused(0, 0, 5), "roomfind.status.paused", "Paused\u2026 0 of 0 sources \u00b7 5 items",
         {Argument::text("0"), Argument::text("0"), Argument::text("5")}},
        {L::roomfind::statusScanningSource(source, 1, 3, 1), "roomfind.status.scanningSource",
         "Scanning Investigation only\u2026 1 of 3 sources \u00b7 1 item",
         {Argument::message(source), Argument::text("1"), Argument::text("3"), Argument::text("1")}},
        {L::roomfind::statusPausedSource(source, 4, 1, 2), "roomfind.status.pausedSource",
         "Paused Investigation only\u2026 4 of 1 source \u00b7 2 items",
         {Argument::message(source), Argument::text("4"), Argument::text("1"), Argument::text("2")}},
    });
}

TEST(InspectorCatalog, StaticAndParametricEntries) {
    const auto name = LocalizedMessage::verbatim("DerivedData");
    const auto title = LocalizedMessage::verbatim("npm cache");
    expectEntries({
        {L::inspector::sectionWhyItsHere(), "inspector.section.whyItsHere", "Why it's here", {}},
        {L::inspector::duplicateMatch(), "inspector.duplicate.match", "match", {}},
        {L::inspector::alwaysKeepTitle(name), "inspector.alwaysKeep.title", "Always keep \u201cDerivedData\u201d?",
         {Argument::message(name)}},
        {L::inspector::cleanupRuleHeading("HS2", title), "inspector.cleanupRule.heading", "HS2 \u2014 npm cache",
         {Argument::text("HS2"), Argument::message(title)}},
        {L::inspector::restrictionsLocked(title), "inspector.restrictions.locked",
         "npm cache Its size is shown either way.", {Argument::message(title)}},
    });
}

TEST(InspectorCatalog, OnlyTheExaminedCountsAreGroupedInTheLocale) {
    const testing::PinnedNumberFormat pinned;
    expectEntries({
        {L::inspector::inspectionExamined(1234, "4:26 AM"), "inspector.inspection.examined",
         "1,234 items examined 4:26 AM.", {Argument::text("1,234"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionExamined(0, "4:26 AM"), "inspector.inspection.examined", "0 items examined 4:26 AM.",
         {Argument::text("0"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionExaminedComplete(1, "4:26 AM"), "inspector.inspection.examinedComplete",
         "1 item examined 4:26 AM; everything inside was looked at.",
         {Argument::text("1"), Argument::text("4:26 AM")}},
        {L::inspector::inspectionProtectedInside(1234), "inspector.inspection.protectedInside",
         "1234 protected items inside, for example:", {Argument::text("1234")}},
        {L::inspector::inspectionToReview(1), "inspector.inspection.toReview",
         "1 item to review before removing, for example:", {Argument::text("1")}},
    });
}

}  // namespace
}  // namespace qm
