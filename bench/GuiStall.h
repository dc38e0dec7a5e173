#pragma once

#include <functional>

#include "BenchmarkArguments.h"
#include "WorkFolder.h"

namespace qm::bench {

// Runs the GUI thread's event loop while `feed` is called every `feedIntervalMs` ms until it
// answers false, and 300 ms more; returns the longest gap between two ticks of a 5 ms timer
// meanwhile, in ms: how long the GUI thread went without turning while it was fed.
double longestGuiGap(int feedIntervalMs, const std::function<bool()>& feed);

// A widget benchmark's main: its arguments, an offscreen application in the app's theme and a
// work folder, then `body` guarded as every benchmark's is.
int offscreenMain(int argc, char** argv, const std::function<int(const BenchmarkArguments&, const WorkFolder&)>& body);

}  // namespace qm::bench
