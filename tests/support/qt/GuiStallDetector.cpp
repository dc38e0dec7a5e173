#include "support/qt/GuiStallDetector.h"

#include <fstream>

namespace qm::testing {

namespace {

// The calling thread's time spent runnable on a run queue, from the kernel's scheduler figures
// (the second of "run time, run-queue wait, slices"); zero where they cannot be read.
std::chrono::nanoseconds processorWaitOfThisThread() {
    std::ifstream figures("/proc/thread-self/schedstat");
    long long running = 0;
    long long waiting = 0;
    if (!(figures >> running >> waiting)) return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{waiting};
}

}  // namespace

GuiStallDetector::GuiStallDetector() : waitedForProcessor_(processorWaitOfThisThread()) {
    timer_.setInterval(tick);
    connect(&timer_, &QTimer::timeout, this, &GuiStallDetector::ticked);
    sinceLastTick_.start();
    timer_.start();
}

void GuiStallDetector::ticked() {
    const std::chrono::nanoseconds wall(sinceLastTick_.nsecsElapsed());
    sinceLastTick_.restart();
    const std::chrono::nanoseconds waited = processorWaitOfThisThread();
    const auto waitedSinceLastTick = waited - waitedForProcessor_;
    waitedForProcessor_ = waited;
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(wall - waitedSinceLastTick);
    if (gap > longestGap_) longestGap_ = gap;
}

}  // namespace qm::testing
