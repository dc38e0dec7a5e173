#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/measure/WalkWatchdog.h"

namespace qm::testing {

// A clock for a walk's watchdog that moves only as the test says: every look of the watchdog
// advances it by `step` until the test stops it. The watchdog ticks every millisecond, so a test
// needs no real waiting; it can wait instead for the watchdog to have looked a number of times,
// and act at each look (on the watchdog's thread) through `onLook`.
class SteppingClock {
public:
    explicit SteppingClock(std::chrono::milliseconds step);

    // The watchdog reading this clock; copies share it.
    WalkWatchdog watchdog() const;

    // Time stands still from now on.
    void stop();
    // Runs at every look, before the clock advances, with the number of looks so far.
    void onLook(std::function<void(int)> action);
    // Waits until the watchdog has looked `count` times; false when it never did within 10 s.
    bool awaitLooks(int count) const;
    int looks() const;
    // The time the clock has advanced since it was made.
    std::chrono::milliseconds elapsed() const;

private:
    struct State {
        mutable std::mutex mutex;
        mutable std::condition_variable looked;
        std::chrono::milliseconds step;
        std::chrono::milliseconds elapsed{0};
        bool stopped = false;
        int looks = 0;
        std::function<void(int)> onLook;
    };
    std::shared_ptr<State> state_;
};

}  // namespace qm::testing
