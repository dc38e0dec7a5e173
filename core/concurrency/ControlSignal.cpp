#include "core/concurrency/ControlSignal.h"

#include "core/concurrency/CancellationError.h"

namespace qm {

void ControlSignal::checkpoint() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return state_ != ScanControlState::paused; });
    const bool cancelled = state_ == ScanControlState::cancelled;
    lock.unlock();
    if (cancelled) throw CancellationError();
}

ScanControlState ControlSignal::currentState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void ControlSignal::publish(ScanControlState state) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    // Every walk thread of the scan wakes on each change.
    condition_.notify_all();
}

}  // namespace qm
