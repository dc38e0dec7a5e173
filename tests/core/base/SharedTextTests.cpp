/*
 * Checks that SharedText compares, orders and hashes like its std::string, and that a part taken
 * with from() points into the characters of the whole instead of copying them. Parts and copies
 * stay readable when another holder goes away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/SharedText.h"

namespace qm {
namespace {

TEST(SharedText, ComparesOrdersAndHashesAsItsString) {
    const std::vector<std::string> texts{"", "a", "ab", "b", "/Users/alice/Library/Caches/Google/Chrome/Default"};
    for (const auto& first : texts) {
        const SharedText text(first);
        EXPECT_EQ(text.str(), first);
        EXPECT_EQ(text.size(), first.size());
        EXPECT_STREQ(text.c_str(), first.c_str());
        EXPECT_EQ(std::hash<SharedText>{}(text), std::hash<std::string>{}(first));
        for (const auto& second : texts) {
            EXPECT_EQ(text == SharedText(second), first == second);
            EXPECT_EQ(text < SharedText(second), first < second);
            EXPECT_EQ(text == second, first == second);
        }
    }
}

TEST(SharedText, APartReadsTheEndOfTheSameCharacters) {
    const SharedText whole("path:/tmp/x");
    // "path:" is five characters long, so the part starts at the first slash.
    const SharedText part = whole.from(5);
    EXPECT_EQ(part, "/tmp/x");
    EXPECT_STREQ(part.c_str(), "/tmp/x");
    EXPECT_EQ(part.data(), whole.data() + 5);
    EXPECT_TRUE(part.sharesWith(SharedText(part)));
    // Equal characters stored separately do not count as shared.
    EXPECT_FALSE(part.sharesWith(SharedText("/tmp/x")));
    // An offset equal to the size is allowed and gives an empty text.
    EXPECT_TRUE(whole.from(whole.size()).empty());

    SharedText kept = whole.from(5);
    { const SharedText dropped = std::move(kept); }
    EXPECT_TRUE(kept.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ(part, "/tmp/x");
}

}  // namespace
}  // namespace qm
