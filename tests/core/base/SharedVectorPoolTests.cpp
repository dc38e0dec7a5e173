#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/SharedVectorPool.h"
#include "support/RoundsOnThreads.h"

namespace qm {
namespace {

using PooledTexts = SharedVector<std::string>;
using TextPool = SharedVectorPool<std::string>;

TEST(SharedVectorPool, EqualListsShareOneBlockFreedWithTheLast) {
    const std::size_t before = TextPool::size();
    {
        const PooledTexts first = TextPool::share(PooledTexts{"Cache of Alpha", "installed"});
        const PooledTexts second = TextPool::share(PooledTexts{"Cache of Alpha", "installed"});
        EXPECT_EQ(first.data(), second.data());
        // Another order or another element is another list.
        const PooledTexts reordered = TextPool::share(PooledTexts{"installed", "Cache of Alpha"});
        EXPECT_NE(reordered.data(), first.data());
        // A list others still share, or one grown by appending, is listed as a copy of its own.
        const PooledTexts held{"held elsewhere"};
        const PooledTexts copied = TextPool::share(held);
        EXPECT_NE(copied.data(), held.data());
        PooledTexts grown;
        grown.push_back("grown");
        EXPECT_EQ(TextPool::share(grown).capacity(), 1u);
        // Nothing to share in an empty list.
        EXPECT_EQ(TextPool::share(PooledTexts{}).data(), nullptr);
        EXPECT_EQ(TextPool::size(), before + 3);
    }
    EXPECT_EQ(TextPool::size(), before);
}

// An edit never reaches the other holders of a pooled list, nor later lists found in the pool.
TEST(SharedVectorPool, EditingAPooledListCopiesItFirst) {
    PooledTexts edited = TextPool::share(PooledTexts{"Cache of Beta"});
    const PooledTexts other = TextPool::share(PooledTexts{"Cache of Beta"});
    edited.push_back("appended");
    edited[0] = "changed";
    EXPECT_EQ(other, (std::vector<std::string>{"Cache of Beta"}));
    // Read through const access: a non-const one gives the holder a copy of its own.
    const PooledTexts again = TextPool::share(PooledTexts{"Cache of Beta"});
    EXPECT_EQ(again.data(), other.data());

    // Even its only holder does not change it in place: the pool may hand it out meanwhile.
    PooledTexts alone = TextPool::share(PooledTexts{"Cache of Gamma"});
    const std::string* pooled = std::as_const(alone).data();
    alone[0] = "changed";
    EXPECT_NE(std::as_const(alone).data(), pooled);
}

// Sources build candidates on several threads; equal lists shared and dropped at the same time
// must neither be lost nor freed while one is still held, and the pool empties with them.
TEST(SharedVectorPool, ThreadsShareAndDropEqualListsSafely) {
    const std::size_t before = TextPool::size();
    testing::runRoundsOnThreads({"Alpha", "Beta", "Gamma", "Delta"}, 2000, [](const std::string& app) {
        PooledTexts shared = TextPool::share(PooledTexts{"Cache of " + app, app});
        const PooledTexts copy = shared;
        shared = TextPool::share(PooledTexts{"Cache of " + app, app});
        ASSERT_EQ(std::as_const(shared).data(), copy.data());
        ASSERT_EQ(copy[1], app);
    });
    EXPECT_EQ(TextPool::size(), before);
}

}  // namespace
}  // namespace qm
