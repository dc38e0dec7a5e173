#pragma once

#include <cstdint>
#include <optional>

namespace qm {

// What bounds one folder measurement: depth, entry and time budgets, how often the walk stops
// at a checkpoint, how long it may go without progress, and whether its disk I/O is throttled.
struct MeasureOptions {
    // Folders deeper than this are counted but not entered (the root has depth 0).
    std::optional<std::int64_t> maxDepth;
    // The walk stops after this many entries below the root.
    std::optional<std::int64_t> maxEntries;
    // Seconds; looked at only at checkpoints. Paused time counts.
    std::optional<double> timeBudget;
    // Seconds without progress (paused time excluded) before the watchdog gives the walk up.
    double stallTimeout = 60;
    bool lowIO = false;
    // The folders a walk reads at once, its own thread counted; none: chosen from the processors
    // and the disk (WalkThreadCount::choose). Every count gives the same result.
    std::optional<std::int64_t> threads;

    // `checkpointEvery` below 1 counts as 1.
    MeasureOptions(std::optional<std::int64_t> maxDepth, std::int64_t checkpointEvery,
                   std::optional<std::int64_t> maxEntries, std::optional<double> timeBudget, double stallTimeout,
                   bool lowIO);

    // No limits, a checkpoint every 512 entries, 60 s stall time-out: what removal verifies with.
    static MeasureOptions standard();
    // 400,000 entries, 45 s, 20 s stall time-out: what scans measure with unless told otherwise.
    static MeasureOptions bounded();

    // Entries taken between two checkpoints (progress report, pause and cancel, time budget);
    // fixed at creation, at least 1.
    std::int64_t checkpointEvery() const { return checkpointEvery_; }

    bool operator==(const MeasureOptions&) const = default;

private:
    std::int64_t checkpointEvery_;
};

}  // namespace qm
