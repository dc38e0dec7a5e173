/*
 * Checks rules that reach beyond a single entry: how counts pick their wording, how they are
 * formatted and stored, and that the catalog's keys are distinct.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/catalog/L.h"
#include "support/PinnedNumberFormat.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

// Only 1 selects the singular; 0, 2 and -1 take the plural, and each count is stored as text.
TEST(Catalog, CountedEntryPicksItsFormAndAlwaysStoresTheCount) {
    struct Row {
        std::int64_t count;
        std::string english;
    };
    const Row rows[] = {
        {0, "0 items are stored in the cloud"},
        {1, "1 item is stored in the cloud"},
        {2, "2 items are stored in the cloud"},
        {-1, "-1 items are stored in the cloud"},
    };
    for (const auto& row : rows) {
        const auto message = L::core::fs::gapCloudItems(row.count);
        EXPECT_EQ(message.key, "core.fs.gap.cloudItems");
        EXPECT_EQ(message.english, row.english);
        EXPECT_EQ(message.arguments(), std::vector<Argument>{Argument::text(std::to_string(row.count))});
    }
    EXPECT_EQ(L::core::fs::gapCloudItems(3), L::core::fs::gapCloudItems(3));
}

TEST(Catalog, TwoCountsChooseTheirWordsApartAndGroupInTheLocale) {
    // Must exist before the messages are built, since the expected "20,000" depends on the number
    // format in force.
    const testing::PinnedNumberFormat pinned;
    const auto one = L::core::hidden::evidenceFileFolderCounts(1, 0);
    EXPECT_EQ(one.english, "1 file, 0 folders");
    const auto many = L::core::hidden::evidenceFileFolderCounts(20000, 1);
    EXPECT_EQ(many.english, "20,000 files, 1 folder");
    EXPECT_EQ(many.arguments(), (std::vector<Argument>{Argument::text("20,000"), Argument::text("1")}));
}

TEST(Catalog, EveryKeyIsUniqueAndNamed) {
    const auto& keys = catalogKeys();
    // A set drops repeats, so one duplicated key makes it smaller than the list it was filled
    // from.
    const std::set<std::string_view> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (const auto key : keys) {
        EXPECT_FALSE(key.empty());
        EXPECT_NE(key, "@joined");
    }
}

}  // namespace
}  // namespace qm
