#pragma once

#include <chrono>
#include <functional>

namespace qm {

// What the watchdog of a supervised walk reads the time from and how long it waits for the walk
// between two looks at its progress: the steady clock, which stops while the machine sleeps like
// the walk's budget clock, and 100 ms. Tests give a clock of their own and a short tick, so they
// need no real waiting.
struct WalkWatchdog {
    using Clock = std::chrono::steady_clock;

    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    Clock::duration tick = std::chrono::milliseconds(100);
};

}  // namespace qm
