#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/base/Timestamp.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/measure/StuckCounter.h"
#include "core/measure/WalkJob.h"
#include "core/measure/WalkWatchdog.h"

// Runs every folder walk so that its caller is never held hostage by a file-system call that
// does not return (a hung network volume, a damaged disk).
//
// The walk runs on an operating-system thread that carries no other walk meanwhile, named
// "Quillmoor.walk", at low CPU priority, with its disk I/O at the lowest best-effort level when
// the options ask for low I/O; a thread whose walk answered may carry a later one (WalkThreads).
// The caller's thread blocks and acts as the walk's watchdog: every tick (100 ms, WalkWatchdog) it
// looks at the job's progress; when nothing has moved for longer than the stall time-out (time
// paused through the scan control does not count), it gives the walk up and answers with what
// was measured so far, marked stalled. A walk given up on keeps its thread until its blocking
// call returns and then fails at its next checkpoint; while 4 such threads still run, new walks
// are answered at once with the stalled result and start no thread, so a dead volume cannot eat
// one thread per item.
namespace qm::WalkSupervisor {

inline constexpr std::int64_t stuckLimit = 4;
inline constexpr const char* threadName = "Quillmoor.walk";

// The walk itself. It runs on the walk thread and may outlive run() when it is given up on, so
// it must own (capture by value) everything it uses. It reports into its job and stops at the
// job's checkpoints. The body of a walk that answers has been destroyed when run() returns.
using Body = std::function<MeasurementResult()>;

// Runs `body` for `job` (a new job per walk) on a walk thread and blocks until it answers or is
// given up on. Returns the body's result, or stalledResult() when the watchdog gave the walk up
// or too many walks are stuck already. Throws what the body throws (CancellationError when it was
// cancelled), or std::system_error when no thread can be started. A stop requested through
// `stop` marks the job cancelled; the walk notices it at its next checkpoint. Reads only
// `stallTimeout` and `lowIO` of the options; `startedAt` becomes a stalled result's time. The
// watchdog's clock and tick come from `watchdog`.
MeasurementResult run(const std::shared_ptr<WalkJob>& job, const MeasureOptions& options, Timestamp startedAt,
                      Body body, const std::stop_token& stop = {}, const WalkWatchdog& watchdog = {});

// Prepares the calling thread for walk work: names it "Quillmoor.walk", lowers its priority,
// keeps cloud-only files in the cloud and, with `lowIO`, puts its disk I/O at the lowest
// best-effort level. The walk thread and any thread a walk starts for itself call it first.
void prepareWalkThread(bool lowIO);

// The answer for a walk given up on: the size last reported (totals 0 when none) with basis
// partial, the protected count last reported, truncated, one `stalled` gap with the whole seconds
// of the stall time-out, no digest, no examples, no manifest.
MeasurementResult stalledResult(const WalkJob& job, const MeasureOptions& options, Timestamp startedAt);

}  // namespace qm::WalkSupervisor
