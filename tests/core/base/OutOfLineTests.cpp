/*
 * Covers two value wrappers whose contents are read freely but changed through edit(). Copies must
 * act as separate values, so an edit through one holder never shows in another. Equality goes by
 * content, and for OutOfLine the hash does too, matching std::optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/OutOfLine.h"
#include "core/base/OutOfLineOrDefault.h"

namespace qm {
namespace {

TEST(OutOfLine, EditingACopyLeavesTheOthersAsTheyWere) {
    const OutOfLine<std::vector<int>> original(std::vector<int>{1, 2});
    OutOfLine<std::vector<int>> copy = original;
    copy.edit().push_back(3);
    EXPECT_EQ(*original, (std::vector<int>{1, 2}));
    EXPECT_EQ(*copy, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(copy, original);
}

TEST(OutOfLine, ComparesAndHashesAsTheOptionalItStandsFor) {
    // An empty string is a value, so it must stay different from nullopt.
    const std::vector<std::optional<std::string>> values{std::nullopt, std::string(), std::string("a")};
    for (const auto& first : values) {
        const OutOfLine<std::string> held(first);
        EXPECT_EQ(hashValue(held), hashValue(first));
        EXPECT_EQ(static_cast<std::optional<std::string>>(held), first);
        for (const auto& second : values) EXPECT_EQ(held == OutOfLine<std::string>(second), first == second);
    }
}

TEST(OutOfLineOrDefault, ReadsAsTheDefaultUntilEditedAndComparesAsValues) {
    const OutOfLineOrDefault<std::vector<int>> none;
    EXPECT_TRUE(none.get().empty());
    EXPECT_EQ(OutOfLineOrDefault<std::vector<int>>(std::vector<int>{}), none);

    OutOfLineOrDefault<std::vector<int>> edited;
    edited.edit().push_back(1);
    // Taken between the two edits, so it must keep {1} while the source grows to {1, 2}.
    const OutOfLineOrDefault<std::vector<int>> copy = edited;
    edited.edit().push_back(2);
    EXPECT_EQ(copy.get(), std::vector<int>{1});
    EXPECT_EQ(edited.get(), (std::vector<int>{1, 2}));
    // Clearing leaves an edited but empty vector, which must still equal one that was never
    // edited.
    edited.edit().clear();
    EXPECT_EQ(edited, none);
}

}  // namespace
}  // namespace qm
