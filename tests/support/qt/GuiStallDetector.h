#pragma once

#include <chrono>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace qm::testing {

// Ticks every 20 ms on the GUI thread and keeps the longest gap between two ticks: a test that
// waits for work while it runs sees whether the GUI thread ever waited on that work. Time the
// thread spent ready but waiting for a processor is left out: that is the machine's load (a busy
// test run), not the app, while time it ran or was blocked counts in full.
class GuiStallDetector final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds tick{20};
    // A gap the user would notice: the test fails on one.
    static constexpr std::chrono::milliseconds longestAllowedGap{200};

    GuiStallDetector();
    std::chrono::milliseconds longestGap() const { return longestGap_; }

private:
    void ticked();

    QTimer timer_;
    QElapsedTimer sinceLastTick_;
    std::chrono::nanoseconds waitedForProcessor_;
    std::chrono::milliseconds longestGap_{0};
};

}  // namespace qm::testing
