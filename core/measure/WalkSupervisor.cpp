#include "core/measure/WalkSupervisor.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "core/concurrency/CancellationError.h"
#include "core/measure/ResumeGate.h"
#include "core/measure/SaturatingTruncation.h"
#include "core/measure/WalkThreads.h"
#include "core/system/IOPolicy.h"

namespace qm::WalkSupervisor {
namespace {

using Gate = ResumeGate<MeasurementResult>;

// The walk's utility priority: behind interactive work, ahead of idle work.
constexpr int walkThreadNiceness = 10;

// Starts the walk on a walk thread. The body, with all it holds, is gone before the gate is
// answered, so nothing of a walk that answers outlives run().
void startWalk(std::shared_ptr<WalkJob> job, std::shared_ptr<Gate> gate, Body body, bool lowIO) {
    WalkThreads::shared().start(
        [job = std::move(job), gate = std::move(gate), body = std::move(body)]() mutable {
            std::optional<MeasurementResult> result;
            std::exception_ptr error;
            try {
                result = std::exchange(body, nullptr)();
            } catch (...) {
                error = std::current_exception();
            }
            // Finished before answering, so a walk that answers is never counted as stuck.
            job->finish(StuckCounter::shared());
            if (error) {
                gate->fail(std::move(error));
            } else {
                gate->resume(std::move(*result));
            }
        },
        lowIO);
}

// Looks at the job every tick until the gate is answered; gives the walk up when its progress
// has not moved, outside a pause, for longer than the stall time-out.
void watch(const std::shared_ptr<WalkJob>& job, Gate& gate, const MeasureOptions& options, Timestamp startedAt,
           const WalkWatchdog& watchdog) {
    const auto stallMilliseconds = static_cast<double>(saturatingTruncation(options.stallTimeout * 1000));
    auto lastProgress = job->progress();
    auto lastChange = watchdog.now();
    while (!gate.waitFor(watchdog.tick)) {
        const auto progress = job->progress();
        const bool paused = job->signal() && job->signal()->currentState() == ScanControlState::paused;
        const auto now = watchdog.now();
        if (progress != lastProgress || paused) {
            lastProgress = progress;
            lastChange = now;
        } else if (std::chrono::duration<double, std::milli>(now - lastChange).count() > stallMilliseconds) {
            // A walk that finished meanwhile answers for itself.
            if (!job->abandon(StuckCounter::shared())) continue;
            // A walk cancelled before it could answer ends as cancelled, never as a stalled result.
            if (job->isCancelled()) {
                gate.fail(std::make_exception_ptr(CancellationError()));
            } else {
                gate.resume(stalledResult(*job, options, startedAt));
            }
            return;
        }
    }
}

}  // namespace

void prepareWalkThread(bool lowIO) {
    ::pthread_setname_np(::pthread_self(), threadName);
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, self);
    // A caller already running below utility priority keeps its walk there rather than raising it.
    if (errno != 0 || inherited < walkThreadNiceness) ::setpriority(PRIO_PROCESS, self, walkThreadNiceness);
    IOPolicy::preventMaterializationForThread();
    if (lowIO) IOPolicy::throttleThreadDiskIO();
}

MeasurementResult run(const std::shared_ptr<WalkJob>& job, const MeasureOptions& options, Timestamp startedAt,
                      Body body, const std::stop_token& stop, const WalkWatchdog& watchdog) {
    if (StuckCounter::shared().count() >= stuckLimit) return stalledResult(*job, options, startedAt);
    auto gate = std::make_shared<Gate>();
    std::stop_callback onStop(stop, [&job] { job->markCancelled(); });
    startWalk(job, gate, std::move(body), options.lowIO);
    watch(job, *gate, options, startedAt, watchdog);
    return gate->take();
}

MeasurementResult stalledResult(const WalkJob& job, const MeasureOptions& options, Timestamp startedAt) {
    const WalkJob::Partial partial = job.partial();
    MeasurementResult result;
    result.size = partial.size;
    result.size.logical = partial.size.logical.value_or(ByteCount{});
    result.size.allocated = partial.size.allocated.value_or(ByteCount{});
    result.size.basis = SizeBasis::partial;
    result.matchedCount = partial.protectedCount;
    result.wasTruncated = true;
    result.inspection.gaps = {InspectionGap{InspectionGap::Stalled{saturatingTruncation(options.stallTimeout)}}};
    result.inspection.protectedCount = partial.protectedCount;
    result.inspection.inspectedAt = startedAt;
    return result;
}

}  // namespace qm::WalkSupervisor
