/*
 * Carries progress and stop requests between a walk's thread and the caller watching it. One mutex
 * guards the counter, the partial result and every change of the flags. The walk reports as it
 * goes, the watcher reads the progress and may abandon the job, and the walk's next checkpoint
 * then throws.
 */
#include "core/measure/WalkJob.h"

#include "core/concurrency/CancellationError.h"

namespace qm {

namespace {

SizeMeasurement emptyMeasurement() {
    SizeMeasurement size;
    size.basis = SizeBasis::measured;
    return size;
}

}  // namespace

WalkJob::WalkJob(std::shared_ptr<ControlSignal> signal) : partial_{emptyMeasurement(), 0}, signal_(std::move(signal)) {}

void WalkJob::report(const SizeMeasurement& partialSize, std::int64_t protectedCount) {
    std::lock_guard lock(mutex_);
    ++progress_;
    partial_.size = partialSize;
    partial_.protectedCount = protectedCount;
}

void WalkJob::heartbeat() {
    std::lock_guard lock(mutex_);
    ++progress_;
}

void WalkJob::checkpoint() {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || abandoned_) throw CancellationError();
    }
    // Called after the lock is released, since it can block for a whole pause while the watchdog
    // still needs progress().
    if (signal_) signal_->checkpoint();
}

bool WalkJob::isCancelled() const {
    if (cancelled_.load(std::memory_order_acquire)) return true;
    return signal_ && signal_->currentState() == ScanControlState::cancelled;
}

bool WalkJob::isAbandoned() const { return abandoned_.load(std::memory_order_acquire); }

void WalkJob::markCancelled() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

bool WalkJob::abandon(WalkSupervisor::StuckCounter& counter) {
    std::lock_guard lock(mutex_);
    // finish() takes the same lock, so whichever comes first decides, and a walk that ended first
    // never raises the counter.
    if (abandoned_ || finished_) return false;
    abandoned_ = true;
    counter.increment();
    return true;
}

void WalkJob::finish(WalkSupervisor::StuckCounter& counter) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (abandoned_) counter.decrement();
}

std::int64_t WalkJob::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

WalkJob::Partial WalkJob::partial() const {
    std::lock_guard lock(mutex_);
    return partial_;
}

}  // namespace qm
