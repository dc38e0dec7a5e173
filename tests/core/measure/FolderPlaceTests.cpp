#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/measure/FolderPlace.h"

namespace qm {
namespace {

// One place reused from depth to depth, down past the depth held in place and back up: each time
// it holds its parent's indexes followed by its own, whether in place or on the heap.
TEST(FolderPlace, HoldsTheParentsIndexesAndItsOwnAtEveryDepth) {
    FolderPlace place;
    EXPECT_TRUE(place.indexes().empty());
    const std::size_t held = FolderPlace::heldInPlace;
    for (const std::size_t depth : {std::size_t{1}, held - 1, held, held + 1, held * 3, held, std::size_t{2}}) {
        std::vector<std::uint32_t> parent;
        for (std::size_t level = 1; level < depth; ++level) parent.push_back(static_cast<std::uint32_t>(level * 7));
        place.assign(parent, 4000000000U);
        std::vector<std::uint32_t> expected = parent;
        expected.push_back(4000000000U);
        EXPECT_EQ(std::vector<std::uint32_t>(place.indexes().begin(), place.indexes().end()), expected)
            << "at depth " << depth;
    }
}

}  // namespace
}  // namespace qm
