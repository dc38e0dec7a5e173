#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/concurrency/ControlSignal.h"
#include "core/concurrency/ScanControlState.h"

namespace qm {

// Lets the user pause, resume and cancel one run of long file-system work (a scan, the re-check
// of a plan, a plug-in scan). Workers on threads of their own call checkpoint() between units of
// work; walk threads obey the control's signal() instead. A control may have child controls,
// which follow every pause, resume and cancel of their parent. Cancelled is final.
//
// Controls are shared (make them with std::make_shared); all operations are thread-safe and each
// holds the control's lock for its whole step, children included. Lock order: a parent's lock,
// then its children's, then a signal's mutex; never the reverse.
class ScanControl {
public:
    using State = ScanControlState;

    // Running, no children, a new signal in state running.
    ScanControl();
    ScanControl(const ScanControl&) = delete;
    ScanControl& operator=(const ScanControl&) = delete;

    // A new child control in the parent's state (paused or cancelled children are made so before
    // they are added), kept by the parent for its whole life.
    std::shared_ptr<ScanControl> makeChild();

    // Running becomes paused (published to the signal); any other state stays. The children are
    // paused in every case, so a child resumed on its own is paused again.
    void pause();
    // Paused becomes running, waiting workers go on and the children are resumed. In any other
    // state nothing happens and the children are not visited.
    void resume();
    // Becomes cancelled in every state (published again when already cancelled); waiting workers
    // wake and throw; the children are cancelled.
    void cancel();

    // Returns at once while running; blocks the calling thread while paused; throws
    // CancellationError once cancelled, also when woken by cancel().
    void checkpoint() const;

    bool isCancelled() const;
    State state() const;

    // The signal to hand to every walk job of this control; created with it, never replaced.
    const std::shared_ptr<ControlSignal>& signal() const { return signal_; }

private:
    // Sets the state and mirrors it into the signal; the caller holds mutex_.
    void setState(State state);

    mutable std::mutex mutex_;
    State state_ = State::running;
    std::vector<std::shared_ptr<ScanControl>> children_;
    const std::shared_ptr<ControlSignal> signal_;
};

}  // namespace qm
