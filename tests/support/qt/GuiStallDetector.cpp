/*
 * Measures at each timer tick how long the thread went without one, less the time it waited for a
 * processor, and keeps the maximum.
 */
#include "support/qt/GuiStallDetector.h"

#include "support/ProcessorWait.h"

namespace qm::testing {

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
    // Both readings restart at each tick: 250 ms of wall time with 40 ms waited gives a gap of
    // 210.
    const auto waitedSinceLastTick = waited - waitedForProcessor_;
    waitedForProcessor_ = waited;
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(wall - waitedSinceLastTick);
    if (gap > longestGap_) longestGap_ = gap;
}

}  // namespace qm::testing
