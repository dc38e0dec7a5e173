/*
 * Builds options from positional values and supplies the two presets, both through the one
 * constructor, so its lower bound on the checkpoint interval holds for them too.
 */
#include "core/measure/MeasureOptions.h"

#include <algorithm>

namespace qm {

// Only the interval is adjusted: 0 or -5 is stored as 1, other values as given.
MeasureOptions::MeasureOptions(std::optional<std::int64_t> depthLimit, std::int64_t checkpointEvery,
                               std::optional<std::int64_t> entryLimit, std::optional<double> budget, double stallLimit,
                               bool gentleIO)
    : maxDepth(depthLimit),
      maxEntries(entryLimit),
      timeBudget(budget),
      stallTimeout(stallLimit),
      lowIO(gentleIO),
      checkpointEvery_(std::max<std::int64_t>(checkpointEvery, 1)) {}

MeasureOptions MeasureOptions::standard() {
    return MeasureOptions(std::nullopt, 512, std::nullopt, std::nullopt, 60, false);
}

MeasureOptions MeasureOptions::bounded() { return MeasureOptions(std::nullopt, 512, 400'000, 45, 20, false); }

}  // namespace qm
