/*
 * Checks the short status text a review row shows and the longer reason given when it cannot be
 * selected. Both are decision lists in which the first step that applies wins, so many cases carry
 * two or more conditions at once and expect the text of the stronger one. The helpers build
 * candidates with chosen restrictions, and the English localizer turns the resulting messages into
 * the compared text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/RowStatus.h"
#include "core/model/ProviderIDs.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

using testing::ReviewRow;

Restriction running(std::string name) { return {Restriction::RunningProcess{std::move(name), 42, {}}}; }
Restriction pendingUpdate() { return {Restriction::PendingUpdate{LocalizedMessage::verbatim("update waiting")}}; }
Restriction dependency() { return {Restriction::Dependency{LocalizedMessage::verbatim("Used by Xcode")}}; }
Restriction toReview(std::int64_t count) { return {Restriction::ContainsItemsToReview{count, {}}}; }
Restriction notHere() { return {Restriction::NotDeletableHere{LocalizedMessage::verbatim("Remove it in Docker")}}; }

// Restrictions are set on the finished candidate because a ReviewRow has no field for them. Their
// order is kept, and some cases below depend on it.
Candidate with(ReviewRow row, std::vector<Restriction> restrictions = {}) {
    Candidate candidate = testing::reviewCandidate(row);
    candidate.editRare().restrictions = std::move(restrictions);
    return candidate;
}

// Comes from the hidden source, has no restrictions and keeps the trash method, so nothing stands
// before its cleanup rule. A row brings no rule of its own, which is why one is put in place
// before it is edited.
Candidate eligibleHiddenDownload() {
    Candidate candidate = with({.name = "node-v20", .source = ProviderIDs::hiddenHomeCleanup});
    candidate.editRare().cleanupRule.emplace();
    candidate.editRare().cleanupRule.edit().rule = CleanupRuleKind::nodeDownload;
    return candidate;
}

TEST(RowStatusTest, TheFirstStepOfTheDecisionListThatAppliesGivesTheText) {
    Candidate protectedAndUpdated = with({.name = "kept", .protectedByDecision = true}, {pendingUpdate()});
    // There is a protection to edit because the row was made with protectedByDecision. Its reason
    // then has to win over the waiting update.
    protectedAndUpdated.editRare().protection.edit().reasons = {LocalizedMessage::verbatim("Part of a music library")};
    // Recommended as well as not inspected, to show that the class is looked at before the
    // recommendation.
    Candidate uninspectedRecommended = with({.name = "u", .itemClass = ItemClass::notInspected, .recommended = true});
    // Differs from the eligible download by one dependency, which is enough to replace the rule's
    // text with the restriction's.
    Candidate hiddenButBlocked = eligibleHiddenDownload();
    hiddenButBlocked.editRare().restrictions = {dependency()};
    // The dependency is listed first, yet the expected text is that of the second restriction: on
    // this information row, where to remove the item matters more than what uses it.
    Candidate hiddenInformation =
        with({.name = "i", .source = ProviderIDs::hiddenHomeCleanup, .information = true}, {dependency(), notHere()});
    // Both variants can tell how they come back, so the recommended one shows that the
    // recommendation is named first.
    const auto fresh = [](bool recommended) {
        Candidate candidate = with({.name = "cache", .recommended = recommended});
        candidate.recreatability = {Recreatability::Automatic{LocalizedMessage::verbatim("Rebuilt on next launch")}};
        return candidate;
    };
    struct Case {
        std::string label;
        Candidate candidate;
        bool stale;
        std::string text;
        bool attention;
    };
    // Between a running process and a waiting update, the one listed first gives the text. A
    // dependency wins over items to review even when listed after them. Attention is expected for
    // stale rows, running processes, waiting updates and items to review, and not for protected,
    // blocked, recommended or eligible rows.
    const std::vector<Case> cases{
        {"stale wins over all", with({.name = "s", .protectedByDecision = true}, {running("node")}), true,
         "From an earlier scan — rescan to select", true},
        {"protection before an update", protectedAndUpdated, false, "Part of a music library", false},
        {"protected without reasons", with({.name = "p", .itemClass = ItemClass::protected_}), false,
         "Protected by profile", false},
        {"running before update", with({.name = "r"}, {running("node"), pendingUpdate()}), false, "node is running",
         true},
        {"update before running", with({.name = "r"}, {pendingUpdate(), running("node")}), false,
         "Newer version downloaded", true},
        {"not inspected even when recommended", uninspectedRecommended, false, "Kept — contents not inspected", false},
        {"blocking before items to review", with({.name = "d"}, {toReview(3), dependency()}), false, "Used by Xcode",
         false},
        {"one item to review", with({.name = "t"}, {toReview(1)}), false, "1 item to review inside", true},
        {"items to review", with({.name = "t"}, {toReview(3)}), false, "3 items to review inside", true},
        {"recommended", fresh(true), false, "Recommended", false},
        {"how it comes back", fresh(false), false, "Rebuilt on next launch", false},
        {"eligible by its rule", eligibleHiddenDownload(), false, "Eligible — every check of rule HS1 passed", false},
        {"unselectable hidden item falls through", hiddenButBlocked, false, "Used by Xcode", false},
        {"hidden information row", hiddenInformation, false, "Remove it in Docker", false},
    };
    const auto english = testing::englishLocalizer();
    for (const Case& c : cases) {
        const RowStatus status = rowStatus(c.candidate, c.stale);
        EXPECT_EQ(english->text(status.message), c.text) << c.label;
        EXPECT_EQ(status.needsAttention, c.attention) << c.label;
    }
}

// The order differs from the row status: a pause comes before everything, and protection comes
// before staleness, whereas the status text names staleness first.
TEST(RowStatusTest, NoRemovalMethodIsSaidOnlyOfACandidateWithoutOne) {
    Candidate withoutMethod = with({.name = "m"});
    // reviewCandidate gives path rows the trash method, so it must be taken away to reach this
    // text.
    withoutMethod.availableMethods.clear();
    struct Case {
        std::string label;
        Candidate candidate;
        bool stale;
        bool paused;
        std::string text;
    };
    // In the blocking case the running process is listed first but passed over, since the
    // dependency is what prevents selection. The last case still has a removal method, so its
    // class has to be named instead of a missing method.
    const std::vector<Case> cases{
        {"paused first", with({.name = "p", .protectedByDecision = true}), true, true,
         "Removals are paused until Tide Well can read its settings and your Always keep list"},
        {"protected", with({.name = "p", .protectedByDecision = true}), true, false,
         "Protected by Music Production profile"},
        {"stale", with({.name = "s"}, {dependency()}), true, false, "From an earlier scan; rescan to select it"},
        {"blocking restriction", with({.name = "d"}, {running("node"), dependency()}), false, false,
         "Not selectable: Used by Xcode"},
        {"no method", withoutMethod, false, false, "Not selectable: no removal method"},
        {"refused by its class", with({.name = "u", .itemClass = ItemClass::notInspected}), false, false,
         "Not selectable: Kept — contents not inspected"},
    };
    const auto english = testing::englishLocalizer();
    for (const Case& c : cases) {
        EXPECT_EQ(english->text(notSelectableReason(c.candidate, c.stale, c.paused)), c.text) << c.label;
    }
}

}  // namespace
}  // namespace qm
