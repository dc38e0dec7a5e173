#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/concurrency/ControlSignal.h"
#include "core/measure/StuckCounter.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

// The shared state of one supervised walk: the progress the walk reports, the flags through which
// the waiting caller and the watchdog stop it, and the size measured so far. Held by the caller,
// the walk thread and the watchdog (std::make_shared); every operation is thread-safe and holds
// the job's lock only for its own few steps.
class WalkJob {
public:
    // What the walk last reported: the size so far and the protected entries met so far.
    struct Partial {
        SizeMeasurement size;
        std::int64_t protectedCount = 0;
    };

    // `signal` is the scan control's signal, or null when the walk belongs to no scan.
    explicit WalkJob(std::shared_ptr<ControlSignal> signal = nullptr);
    WalkJob(const WalkJob&) = delete;
    WalkJob& operator=(const WalkJob&) = delete;

    // Raises the progress by 1 and keeps the partial state.
    void report(const SizeMeasurement& partialSize, std::int64_t protectedCount);
    // Raises the progress by 1 without a report, so that one huge folder never looks stalled.
    void heartbeat();
    // Throws CancellationError when the caller cancelled or the watchdog gave the walk up; then
    // waits while the scan is paused and throws when it is cancelled (the signal's checkpoint,
    // taken without holding the job's lock).
    void checkpoint();

    // The waiting caller's cancellation: the walk stops at its next checkpoint.
    void markCancelled();
    // The watchdog gives the walk up: unless it already finished, marks it abandoned and counts
    // it as stuck. True when it did so; false once finished and the second time.
    bool abandon(WalkSupervisor::StuckCounter& counter);
    // The walk thread is done with the body: a walk that had been given up on stops counting as
    // stuck.
    void finish(WalkSupervisor::StuckCounter& counter);

    std::int64_t progress() const;
    Partial partial() const;
    // The caller or the scan cancelled the walk.
    bool isCancelled() const;
    // The watchdog gave the walk up.
    bool isAbandoned() const;
    const std::shared_ptr<ControlSignal>& signal() const { return signal_; }

private:
    mutable std::mutex mutex_;
    std::int64_t progress_ = 0;
    // Changed with the lock held, read without it: a walk's threads ask at every folder.
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> abandoned_ = false;
    bool finished_ = false;
    Partial partial_;
    const std::shared_ptr<ControlSignal> signal_;
};

}  // namespace qm
