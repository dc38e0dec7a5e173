#include "support/qt/GuiStallDetector.h"

namespace qm::testing {

GuiStallDetector::GuiStallDetector() {
    timer_.setInterval(tick);
    connect(&timer_, &QTimer::timeout, this, &GuiStallDetector::ticked);
    sinceLastTick_.start();
    timer_.start();
}

void GuiStallDetector::ticked() {
    const std::chrono::milliseconds gap(sinceLastTick_.restart());
    if (gap > longestGap_) longestGap_ = gap;
}

}  // namespace qm::testing
