/*
 * Stores rows densely in shared blocks and maps each key to its row's position, which splits into
 * a block number and an offset within the block. Rows are never removed singly, so positions stay
 * right until clear() drops everything.
 */
#include "core/duplicates/HashCacheTable.h"

#include <algorithm>

namespace qm {

std::vector<std::span<const HashCache::Row>> HashCache::Table::Snapshot::pieces() const {
    std::vector<std::span<const Row>> pieces;
    pieces.reserve(blocks.size());
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        // The last block may be partly filled: 2500 rows give pieces of 1024, 1024 and 452.
        const std::size_t count = std::min(rowsPerBlock, rows - block * rowsPerBlock);
        pieces.emplace_back(blocks[block]->rows.data(), count);
    }
    return pieces;
}

const HashCache::Row* HashCache::Table::find(const Key& key) const {
    const auto found = positions_.find(key);
    if (found == positions_.end()) return nullptr;
    return &blocks_[found->second / rowsPerBlock]->rows[found->second % rowsPerBlock];
}

void HashCache::Table::set(const Key& key, std::string_view sha256) {
    // A new key gets the next free position, rows_; a known key keeps its own and only its hash is
    // replaced.
    const auto [position, added] = positions_.try_emplace(key, rows_);
    if (added) {
        if (rows_ % rowsPerBlock == 0) blocks_.push_back(std::make_shared<Block>());
        ++rows_;
    }
    Row& row = writable(position->second);
    row.key = key;
    std::copy_n(sha256.begin(), std::min(sha256.size(), row.sha256.size()), row.sha256.begin());
}

void HashCache::Table::clear() {
    blocks_.clear();
    positions_.clear();
    rows_ = 0;
}

HashCache::Table::Snapshot HashCache::Table::snapshot() const {
    return Snapshot{{blocks_.begin(), blocks_.end()}, rows_};
}

HashCache::Row& HashCache::Table::writable(std::size_t position) {
    std::shared_ptr<Block>& block = blocks_[position / rowsPerBlock];
    // A count above 1 means a snapshot holds the block too.
    if (block.use_count() > 1) block = std::make_shared<Block>(*block);
    return block->rows[position % rowsPerBlock];
}

}  // namespace qm
