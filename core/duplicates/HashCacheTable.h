#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/Hashing.h"
#include "core/duplicates/HashCache.h"

namespace qm {

// The hash cache's table: its rows in blocks of a fixed size, found through an index by key. A
// snapshot shares the blocks instead of copying the rows, so taking one costs the same at any size;
// a block that a snapshot still holds is copied before it is changed. Not thread-safe: the cache
// takes snapshots, and lets them go, under the lock that guards its changes.
class HashCache::Table {
public:
    static constexpr std::size_t rowsPerBlock = 1024;

    struct Block {
        std::array<Row, rowsPerBlock> rows;
    };

    // The table as it was at one moment; the rows stay valid while it is held.
    struct Snapshot {
        std::vector<std::shared_ptr<const Block>> blocks;
        std::size_t rows = 0;

        // The rows in table order, a block at a time.
        std::vector<std::span<const Row>> pieces() const;
    };

    const Row* find(const Key& key) const;
    // Sets the key's hash (64 characters), adding a row for a new key.
    void set(const Key& key, std::string_view sha256);
    void clear();
    std::size_t size() const { return rows_; }
    Snapshot snapshot() const;

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return hashValues(key.device, key.inode, key.size, key.modified);
        }
    };

    // The row at `position` for writing, its block copied first when a snapshot shares it.
    Row& writable(std::size_t position);

    std::vector<std::shared_ptr<Block>> blocks_;
    std::unordered_map<Key, std::size_t, KeyHash> positions_;  // of each key's row
    std::size_t rows_ = 0;
};

}  // namespace qm
