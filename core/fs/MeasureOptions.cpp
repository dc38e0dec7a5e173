/*
 * Fills a set of limits from the caller's values or from one of two presets, raising a checkpoint
 * interval below 1 to 1.
 */
#include "core/fs/MeasureOptions.h"

#include <algorithm>

namespace qm {

MeasureOptions::MeasureOptions(std::optional<std::int64_t> maxDepth, std::int64_t checkpointEvery,
                               std::optional<std::int64_t> maxEntries, std::optional<double> timeBudget,
                               double stallTimeout, bool lowIO)
    : maxDepth(maxDepth),
      maxEntries(maxEntries),
      timeBudget(timeBudget),
      stallTimeout(stallTimeout),
      lowIO(lowIO),
      checkpointEvery_(std::max<std::int64_t>(checkpointEvery, 1)) {}

MeasureOptions MeasureOptions::standard() { return MeasureOptions(std::nullopt, 512, std::nullopt, std::nullopt, 60, false); }

// Sets an entry count and a time budget, which standard() leaves empty, and cuts the stall timeout
// from 60 to 20.
MeasureOptions MeasureOptions::bounded() { return MeasureOptions(std::nullopt, 512, 400'000, 45, 20, false); }

}  // namespace qm
