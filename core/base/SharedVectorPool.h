#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "core/base/Hashing.h"
#include "core/base/RetainIfHeld.h"
#include "core/base/SharedVector.h"

namespace qm {

// The lists of one element type that holders on any thread share by content: equal lists given to
// share() come back as one block, so a list that a million findings repeat is kept once. A block
// stays listed while any vector holds it and leaves with its last holder, so the pool holds only
// what is in use. A pooled block is never written: a holder that changes one gets its own copy.
template <class T>
class SharedVectorPool {
public:
    // The pooled block of the same elements, or this list's own block, listed now.
    static SharedVector<T> share(SharedVector<T> values) {
        if (values.empty() || values.block_->pooled) return values;
        SharedVectorPool& pool = instance();
        const std::size_t hash = hashOf(std::as_const(values).data(), values.size());
        {
            const std::shared_lock reading(pool.mutex_);
            if (Block* found = pool.find(hash, values)) return adopt(found);
        }
        // Only a block no other holder reads can be marked; it holds its elements and no more.
        if (values.block_->grown || values.block_->references.load(std::memory_order_acquire) != 1) {
            values = SharedVector<T>(values.vector());
        }
        const std::unique_lock writing(pool.mutex_);
        if (Block* found = pool.find(hash, values)) return adopt(found);
        values.block_->pooled = 1;
        pool.blocks_.emplace(hash, values.block_);
        return values;
    }

    // How many blocks are listed now.
    static std::size_t size() {
        SharedVectorPool& pool = instance();
        const std::shared_lock reading(pool.mutex_);
        return pool.blocks_.size();
    }

private:
    using Block = typename SharedVector<T>::Block;

    static SharedVectorPool& instance() {
        // Never destroyed: pooled lists outlive every static holder.
        static auto* const shared = [] {
            SharedVector<T>::forgetPooled = &forget;
            return new SharedVectorPool;
        }();
        return *shared;
    }

    static std::size_t hashOf(const T* items, std::size_t count) {
        std::size_t seed = count;
        for (std::size_t index = 0; index < count; ++index) hashCombine(seed, hashValue(items[index]));
        return seed;
    }

    // A listed block of these elements that a holder still holds, with one more reference for the
    // caller. One whose count reached zero is passed over: its last holder is about to forget it.
    Block* find(std::size_t hash, const SharedVector<T>& values) {
        const auto [first, last] = blocks_.equal_range(hash);
        for (auto entry = first; entry != last; ++entry) {
            Block* block = entry->second;
            if (block->size != values.size() || !std::equal(values.begin(), values.end(), block->items())) continue;
            if (retainIfHeld(block->references)) return block;
        }
        return nullptr;
    }

    static SharedVector<T> adopt(Block* block) {
        SharedVector<T> shared;
        shared.block_ = block;
        return shared;
    }

    // Called by the last holder's release, while the block's elements are still there.
    static void forget(Block* block) {
        SharedVectorPool& pool = instance();
        const std::size_t hash = hashOf(block->items(), block->size);
        const std::unique_lock writing(pool.mutex_);
        const auto [first, last] = pool.blocks_.equal_range(hash);
        const auto listed = std::find_if(first, last, [&](const auto& entry) { return entry.second == block; });
        if (listed != last) pool.blocks_.erase(listed);
    }

    std::shared_mutex mutex_;
    std::unordered_multimap<std::size_t, Block*> blocks_;
};

}  // namespace qm
