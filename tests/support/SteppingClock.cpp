/*
 * Gives a walk's watchdog a clock whose time is a counter that grows by a fixed step per look. The
 * watchdog's thread advances the counter while the test's thread stops it, sets an action or waits
 * for looks. Both sides work on one shared state under its mutex.
 */
#include "support/SteppingClock.h"

#include <utility>

namespace qm::testing {

SteppingClock::SteppingClock(std::chrono::milliseconds step) : state_(std::make_shared<State>()) {
    state_->step = step;
}

WalkWatchdog SteppingClock::watchdog() const {
    WalkWatchdog watchdog;
    watchdog.tick = std::chrono::milliseconds(1);
    // The lambda holds the state by shared pointer, so it stays usable after the SteppingClock is
    // gone.
    watchdog.now = [state = state_] {
        std::function<void(int)> action;
        int looks = 0;
        {
            std::lock_guard lock(state->mutex);
            action = state->onLook;
            looks = state->looks;
        }
        // Outside the lock: the action may stop the clock or wait for the walk.
        if (action) action(looks);
        // The action has run by now, so a stop() made inside it already holds back this look's
        // step. With a 5 ms step the first look passes 0 to the action and returns 5 ms.
        std::lock_guard lock(state->mutex);
        if (!state->stopped) state->elapsed += state->step;
        ++state->looks;
        state->looked.notify_all();
        return WalkWatchdog::Clock::time_point(state->elapsed);
    };
    return watchdog;
}

// Looks go on being counted after this, so awaitLooks() still works on a stopped clock.
void SteppingClock::stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

void SteppingClock::onLook(std::function<void(int)> action) {
    std::lock_guard lock(state_->mutex);
    state_->onLook = std::move(action);
}

bool SteppingClock::awaitLooks(int count) const {
    std::unique_lock lock(state_->mutex);
    return state_->looked.wait_for(lock, std::chrono::seconds(10), [&] { return state_->looks >= count; });
}

int SteppingClock::looks() const {
    std::lock_guard lock(state_->mutex);
    return state_->looks;
}

std::chrono::milliseconds SteppingClock::elapsed() const {
    std::lock_guard lock(state_->mutex);
    return state_->elapsed;
}

}  // namespace qm::testing
