/*
 * Checks SharedArray against the std::vector it was built from, then that a copy points at the
 * same elements and keeps them alive by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/SharedArray.h"

namespace qm {
namespace {

TEST(SharedArray, ReadsComparesAndHashesAsTheVectorItWasMadeFrom) {
    // The last two lists hold the same elements in another order, so equality must depend on
    // order.
    const std::vector<std::vector<std::string>> lists{{}, {"a"}, {"a", "b"}, {"b", "a"}};
    for (const auto& first : lists) {
        const SharedArray<std::string> array(first);
        EXPECT_EQ(array.size(), first.size());
        EXPECT_EQ(array.empty(), first.empty());
        EXPECT_EQ(array.vector(), first);
        EXPECT_EQ(hashValue(array), hashValue(first));
        for (const auto& second : lists) EXPECT_EQ(array == SharedArray<std::string>(second), first == second);
    }
}

TEST(SharedArray, CopiesShareTheElementsAndOutliveTheOriginal) {
    SharedArray<std::string> copy;
    {
        const SharedArray<std::string> original{"a long text that is kept on the heap", "b"};
        copy = original;
        EXPECT_EQ(copy.data(), original.data());
    }
    // The original is destroyed by now, so the copy alone keeps the strings readable.
    EXPECT_EQ(copy, (std::vector<std::string>{"a long text that is kept on the heap", "b"}));
}

}  // namespace
}  // namespace qm
