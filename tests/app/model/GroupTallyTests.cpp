/*
 * Checks the sums kept for a group of candidates in review. Rows passed to add build up the item
 * count and the byte totals, while addLive builds separate counts that follow the selection and
 * can be cleared and counted anew. The constructor's flag says whether the group belongs to a
 * review source, which changes what counts as eligible.
 */
#include "app/model/GroupTally.h"

#include <gtest/gtest.h>

#include "tests/app/model/ReviewTestCandidates.h"

namespace qm::testing {
namespace {

TEST(GroupTallyTests, InformationRowsCountAsItemsButNeverAsBytes) {
    GroupTally tally(false);
    tally.add(reviewCandidate({.name = "cache", .bytes = 4096}), false);
    tally.add(reviewCandidate({.name = "note", .bytes = 8192, .information = true}), false);
    EXPECT_EQ(tally.items(), 2);
    EXPECT_FALSE(tally.informationOnly());
    EXPECT_TRUE(tally.measured());
    // The note's 8192 bytes appear in neither total, though the row is one of the two items.
    EXPECT_EQ(tally.eligible(), ByteCount{4096});
    EXPECT_EQ(tally.unremovable(), ByteCount::zero);
}

TEST(GroupTallyTests, AGroupOfInformationRowsIsInformationOnly) {
    GroupTally tally(false);
    tally.add(reviewCandidate({.name = "note", .information = true}), false);
    EXPECT_TRUE(tally.informationOnly());
    EXPECT_EQ(tally.eligible(), ByteCount::zero);
    // A tally without rows has measured nothing, which differs from having measured zero bytes.
    EXPECT_FALSE(GroupTally(false).measured());
}

TEST(GroupTallyTests, AReviewSourceCountsOnlyFreshSelectableItemsAsEligible) {
    GroupTally tally(true);
    tally.add(reviewCandidate({.name = "fresh", .bytes = 100}), false);
    tally.add(reviewCandidate({.name = "stale", .bytes = 200}), true);
    tally.add(reviewCandidate({.name = "kept", .itemClass = ItemClass::protected_, .bytes = 400}), false);
    // The stale 200 bytes land in neither total: only the fresh 100 are eligible, and only the
    // protected 400 are unremovable.
    EXPECT_EQ(tally.eligible(), ByteCount{100});
    EXPECT_EQ(tally.unremovable(), ByteCount{400});
}

TEST(GroupTallyTests, AnotherSourceCountsEveryPathItemAsEligible) {
    GroupTally tally(false);
    tally.add(reviewCandidate({.name = "stale", .bytes = 200}), true);
    tally.add(reviewCandidate({.name = "kept", .itemClass = ItemClass::protected_, .bytes = 400}), false);
    // The same stale and protected rows now add up as 200 + 400, since the flag is false.
    EXPECT_EQ(tally.eligible(), ByteCount{600});
    EXPECT_EQ(tally.unremovable(), ByteCount::zero);
}

TEST(GroupTallyTests, LiveCountsFollowTheSelectionAndClearAgain) {
    GroupTally tally(false);
    const Candidate recommended = reviewCandidate({.name = "a", .recommended = true});
    const Candidate plain = reviewCandidate({.name = "b"});
    tally.addLive(recommended, true, false);
    tally.addLive(plain, true, true);
    // Selected but not selectable, so this row must raise neither count; selected stays at 1.
    tally.addLive(plain, false, true);
    EXPECT_EQ(tally.selectable(), 2);
    EXPECT_EQ(tally.selected(), 1);
    // Only the first row is recommended, selectable and not yet selected.
    EXPECT_EQ(tally.recommendedToAdd(), 1);
    tally.clearLive();
    EXPECT_EQ(tally.selectable(), 0);
    EXPECT_EQ(tally.selected(), 0);
    EXPECT_EQ(tally.recommendedToAdd(), 0);
}

}  // namespace
}  // namespace qm::testing
