#pragma once

#include <functional>

namespace qm::bench {

// Runs the GUI thread's event loop while `feed` is called every `feedIntervalMs` ms until it
// answers false, and 300 ms more; returns the longest gap between two ticks of a 5 ms timer
// meanwhile, in ms: how long the GUI thread went without turning while it was fed.
double longestGuiGap(int feedIntervalMs, const std::function<bool()>& feed);

}  // namespace qm::bench
