/*
 * Derives the counts and the free space change from the stored results and samples at each call.
 */
#include "core/execution/ExecutionReport.h"

#include <algorithm>

namespace qm {

namespace {

template <class... Cases>
std::int64_t countOf(const std::vector<ItemResult>& results) {
    // The fold ORs one test per listed case, so a removed or trashed result adds one to succeeded.
    return std::count_if(results.begin(), results.end(),
                         [](const ItemResult& result) { return (result.outcome.is<Cases>() || ...); });
}

}  // namespace

std::int64_t ExecutionReport::succeeded() const {
    return countOf<ItemOutcome::Removed, ItemOutcome::MovedToTrash>(results);
}

std::int64_t ExecutionReport::partiallyRemoved() const { return countOf<ItemOutcome::PartiallyRemoved>(results); }

std::int64_t ExecutionReport::failed() const { return countOf<ItemOutcome::Failed>(results); }

std::int64_t ExecutionReport::skipped() const { return countOf<ItemOutcome::Skipped>(results); }

std::optional<std::int64_t> ExecutionReport::measuredFreeSpaceChange() const {
    if (!freeSpaceBefore || !freeSpaceAfter) return std::nullopt;
    // Both sides become signed before the subtraction, so lost space comes out negative: 500
    // before and 300 after give -200.
    return static_cast<std::int64_t>(freeSpaceAfter->available.bytes) -
           static_cast<std::int64_t>(freeSpaceBefore->available.bytes);
}

}  // namespace qm
