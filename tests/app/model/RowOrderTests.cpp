/*
 * Pins down the order in which review rows are listed, by size and by name, in both directions.
 * Rows become candidates in the order written, RowOrder sorts them, and the resulting names are
 * compared with a full expected list, so a single misplaced row fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/RowOrder.h"
#include "core/model/ProviderIDs.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

using testing::ReviewRow;

constexpr std::uint64_t megabyte = 1'000'000;

std::vector<Candidate> orderedCandidates(const std::vector<ReviewRow>& rows) {
    std::vector<Candidate> made;
    for (const ReviewRow& row : rows) made.push_back(testing::reviewCandidate(row));
    return made;
}

// The sizes are chosen to disagree with the priorities: by size alone, descending, the 5 GB item
// would lead and 3 GB would come before 2 GB.
TEST(RowOrderTest, SizeDescendingPutsTheHiddenReviewsRemovableAndEarlierPriorityFirst) {
    const auto english = testing::englishLocalizer();
    const ProviderID hidden = ProviderIDs::hiddenHomeCleanup;
    const std::vector<Candidate> items = orderedCandidates({
        {.name = "unselectable 5 GB", .source = hidden, .bytes = 5000 * megabyte, .protectedByDecision = true},
        {.name = "plain 1 MB", .source = hidden, .bytes = megabyte},
        {.name = "plain 1 GB", .source = hidden, .bytes = 1000 * megabyte},
        {.name = "keep 3 GB", .source = hidden, .bytes = 3000 * megabyte, .priority = Priority::keepByDefault},
        {.name = "review 2 GB", .source = hidden, .bytes = 2000 * megabyte, .priority = Priority::reviewFirst},
    });
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::size, false, *english)),
              (std::vector<std::string>{"review 2 GB", "keep 3 GB", "plain 1 GB", "plain 1 MB", "unselectable 5 GB"}));
    // Ascending, the priorities no longer count: the list simply runs 1 MB, 1 GB, 2 GB, 3 GB, 5
    // GB.
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::size, true, *english)),
              (std::vector<std::string>{"plain 1 MB", "plain 1 GB", "review 2 GB", "keep 3 GB", "unselectable 5 GB"}));
}

TEST(RowOrderTest, OrdinarySourcesSortBySizeAloneAndAnUnmeasuredItemCountsAsZero) {
    const auto english = testing::englishLocalizer();
    std::vector<Candidate> items = orderedCandidates({
        {.name = "small", .bytes = 10, .priority = Priority::keepByDefault},
        {.name = "large", .bytes = 100},
        {.name = "tie", .bytes = 10},
        {.name = "unmeasured"},
    });
    // reviewCandidate gives this row an allocated size of zero, so the size has to be cleared to
    // make the item unmeasured.
    items[3].size = {};
    // With its allocated size gone, this item can tie at 10 bytes only through its logical size.
    items[0].size.allocated.reset();
    items[0].size.logical = ByteCount{10};
    // The priority of "small" does not lift it above "large" here, and it stays ahead of "tie" in
    // both directions, so reversing the sort does not reverse equal sizes.
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::size, false, *english)),
              (std::vector<std::string>{"large", "small", "tie", "unmeasured"}));
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::size, true, *english)),
              (std::vector<std::string>{"unmeasured", "small", "tie", "large"}));
}

TEST(RowOrderTest, NamesSortLikeFileNamesWithDigitRunsByValue) {
    const auto english = testing::englishLocalizer();
    // A plain character comparison would put "Cache 10" before "cache 9", both for the capital C
    // and for 1 against 9.
    const std::vector<Candidate> items =
        orderedCandidates({{.name = "Cache 10"}, {.name = "cache 9"}, {.name = "Archive"}});
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::name, true, *english)),
              (std::vector<std::string>{"Archive", "cache 9", "Cache 10"}));
    EXPECT_EQ(testing::namesOf(RowOrder::sortedItems(items, RowOrder::Key::name, false, *english)),
              (std::vector<std::string>{"Cache 10", "cache 9", "Archive"}));
    EXPECT_TRUE(RowOrder::nameOrder(items[1], items[0], true, *english));
    EXPECT_FALSE(RowOrder::nameOrder(items[1], items[0], false, *english));
}

}  // namespace
}  // namespace qm
