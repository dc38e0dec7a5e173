#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/concurrency/ScanControlState.h"

namespace qm {

class ScanControl;

// The copy of a scan control's state that walk threads obey. The control publishes every change
// of its state here; walk threads never touch the control itself. Shared by the control and every
// walk job of its scan; callable from any thread.
class ControlSignal {
public:
    ControlSignal() = default;
    ControlSignal(const ControlSignal&) = delete;
    ControlSignal& operator=(const ControlSignal&) = delete;

    // Returns at once while running; blocks the calling thread while paused (until resumed or
    // cancelled); throws CancellationError once cancelled. The mutex is released before throwing.
    void checkpoint();

    // Without the mutex: the readers of a walk ask at every folder.
    ScanControlState currentState() const { return state_.load(std::memory_order_acquire); }

private:
    friend class ScanControl;

    // Sets the state and wakes every waiting thread. Only the owning control calls it.
    void publish(ScanControlState state);

    std::mutex mutex_;
    std::condition_variable condition_;
    // Written only with the mutex held, so that a thread about to wait cannot miss a change;
    // read without it by currentState() and checkpoint()'s test before it waits.
    std::atomic<ScanControlState> state_ = ScanControlState::running;
};

}  // namespace qm
