#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qm {

// What bounds one folder measurement: depth, entry and time budgets, how often the walk stops
// at a checkpoint, how long it may go without progress, and whether its disk I/O is throttled.
// Written with designated initialisers, so that each value says what it bounds:
// MeasureOptions{.maxDepth = 2, .stallTimeout = 30}.
struct MeasureOptions {
    // Folders deeper than this are counted but not entered (the root has depth 0).
    std::optional<std::int64_t> maxDepth = std::nullopt;
    // Entries taken between two checkpoints (progress report, pause and cancel, time budget);
    // below 1 counts as 1 (entriesPerCheckpoint).
    std::int64_t checkpointEvery = 512;
    // The walk stops after this many entries below the root.
    std::optional<std::int64_t> maxEntries = std::nullopt;
    // Seconds; looked at only at checkpoints. Paused time counts.
    std::optional<double> timeBudget = std::nullopt;
    // Seconds without progress (paused time excluded) before the watchdog gives the walk up.
    double stallTimeout = 60;
    bool lowIO = false;
    // The folders a walk reads at once (1: the walk's thread alone); none: chosen from the processors
    // and the disk (WalkThreadCount::choose). Every count gives the same result.
    std::optional<std::int64_t> threads = std::nullopt;
    // Whether the result keeps the names the root folder lists (MeasurementResult::rootNames), for
    // a caller that looks at them too and need not list the folder again.
    bool keepRootNames = false;

    // No limits, a checkpoint every 512 entries, 60 s stall time-out: what removal verifies with.
    static MeasureOptions standard() { return {}; }
    // 400,000 entries, 45 s, 20 s stall time-out: what scans measure with unless told otherwise.
    static MeasureOptions bounded() { return {.maxEntries = 400'000, .timeBudget = 45, .stallTimeout = 20}; }

    std::int64_t entriesPerCheckpoint() const { return std::max<std::int64_t>(checkpointEvery, 1); }

    bool operator==(const MeasureOptions&) const = default;
};

}  // namespace qm
