/*
 * Lets walk threads check a published state without locking and sleep on a condition variable only
 * while it is paused.
 */
#include "core/concurrency/ControlSignal.h"

#include "core/concurrency/CancellationError.h"

namespace qm {

void ControlSignal::checkpoint() {
    ScanControlState state = currentState();
    if (state == ScanControlState::paused) {
        std::unique_lock lock(mutex_);
        // The predicate stores what it read, so the test below sees the state that ended the wait.
        condition_.wait(lock,
                        [&] { return (state = state_.load(std::memory_order_relaxed)) != ScanControlState::paused; });
    }
    if (state == ScanControlState::cancelled) throw CancellationError();
}

void ControlSignal::publish(ScanControlState state) {
    {
        std::lock_guard lock(mutex_);
        state_.store(state, std::memory_order_release);
    }
    // Every walk thread of the scan wakes on each change.
    condition_.notify_all();
}

}  // namespace qm
