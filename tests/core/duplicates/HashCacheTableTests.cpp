#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/duplicates/HashCacheTable.h"
#include "support/HashNumbers.h"

namespace qm {
namespace {

using testing::hashNumber;

using Table = HashCache::Table;

HashCache::Key keyNumber(std::uint64_t number) { return {1, number, 100, 4744917124795858944u}; }

// Each row of the snapshot as "inode=hash", in table order.
std::vector<std::string> rowsOf(const Table::Snapshot& snapshot) {
    std::vector<std::string> rows;
    for (const auto& piece : snapshot.pieces()) {
        for (const HashCache::Row& row : piece) {
            rows.push_back(std::to_string(row.key.inode) + "=" + std::string(row.sha256.begin(), row.sha256.end()));
        }
    }
    return rows;
}

TEST(HashCacheTable, KeepsRowsInTheOrderKeysWereFirstSetAcrossBlocks) {
    Table table;
    const std::size_t count = Table::rowsPerBlock * 2 + 3;
    for (std::size_t number = 0; number < count; ++number) table.set(keyNumber(number), hashNumber(number));
    table.set(keyNumber(5), hashNumber(500));

    ASSERT_EQ(table.size(), count);
    const auto snapshot = table.snapshot();
    ASSERT_EQ(snapshot.pieces().size(), 3u);
    const auto rows = rowsOf(snapshot);
    ASSERT_EQ(rows.size(), count);
    EXPECT_EQ(rows[5], "5=" + hashNumber(500));
    EXPECT_EQ(rows[count - 1], std::to_string(count - 1) + "=" + hashNumber(count - 1));
    ASSERT_NE(table.find(keyNumber(count - 1)), nullptr);
    EXPECT_EQ(table.find(keyNumber(count)), nullptr);
}

// A snapshot is the table of its moment whatever changes after it: a replaced hash in a full
// block, a row added to the block it shares, a new block, or the table emptied.
TEST(HashCacheTable, ASnapshotKeepsItsMomentWhileTheTableChanges) {
    Table table;
    const std::size_t count = Table::rowsPerBlock + 10;
    for (std::size_t number = 0; number < count; ++number) table.set(keyNumber(number), hashNumber(number));
    const auto snapshot = table.snapshot();
    const auto before = rowsOf(snapshot);

    table.set(keyNumber(3), hashNumber(9003));
    table.set(keyNumber(count + 1), hashNumber(count + 1));
    for (std::size_t number = 0; number < Table::rowsPerBlock; ++number) {
        table.set(keyNumber(100000 + number), hashNumber(number));
    }
    EXPECT_EQ(rowsOf(snapshot), before);
    EXPECT_EQ(std::string(table.find(keyNumber(3))->sha256.data(), 64), hashNumber(9003));

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(keyNumber(3)), nullptr);
    EXPECT_EQ(rowsOf(snapshot), before);
}

}  // namespace
}  // namespace qm
