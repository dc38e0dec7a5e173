/*
 * Checks that InternedText behaves like the std::string it was built from, and that equal texts
 * interned at the same time end up at one address. The first test compares pairs of values, the
 * second compares pointers gathered from several threads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/InternedText.h"

namespace qm {
namespace {

TEST(InternedText, ComparesOrdersAndHashesAsItsString) {
    const std::vector<std::string> texts{"", "a", "ab", "b", "core.browser.cache.summary"};
    for (const auto& first : texts) {
        const InternedText text(first);
        EXPECT_EQ(text.str(), first);
        EXPECT_EQ(text.empty(), first.empty());
        EXPECT_EQ(std::hash<InternedText>{}(text), std::hash<std::string>{}(first));
        for (const auto& second : texts) {
            EXPECT_EQ(text == InternedText(second), first == second);
            EXPECT_EQ(text < InternedText(second), first < second);
            EXPECT_EQ(text == second, first == second);
        }
    }
}

TEST(InternedText, ThreadsInterningOneTextShareOneCopy) {
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index) {
        // Each thread builds its own string and writes only its own slot, so equal pointers can
        // come only from interning.
        threads.emplace_back([&seen, index] { seen[index] = InternedText(std::string("shared-") + "text").c_str(); });
    }
    for (auto& thread : threads) thread.join();
    // EXPECT_EQ on two const char* compares addresses, not characters.
    for (const char* text : seen) EXPECT_EQ(text, seen.front());
}

}  // namespace
}  // namespace qm
