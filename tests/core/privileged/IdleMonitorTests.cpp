/*
 * Moves a clock by hand to show when the helper process may exit: after thirty seconds of quiet,
 * with no request in flight.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/privileged/IdleMonitor.h"

namespace qm {
namespace {

using std::chrono::seconds;

class IdleMonitorTests : public ::testing::Test {
protected:
    Timestamp clock{};
    // The monitor reads the clock through this lambda, so changing the field is enough to let time
    // pass.
    IdleMonitor monitor{30, [this] { return clock; }};
};

TEST_F(IdleMonitorTests, MayExitAfterTheLimitOfQuiet) {
    clock += seconds{29};
    EXPECT_FALSE(monitor.mayExit());
    clock += seconds{1};
    EXPECT_TRUE(monitor.mayExit());
}

TEST_F(IdleMonitorTests, RequestsInFlightKeepTheProcess) {
    monitor.begin();
    monitor.begin();
    monitor.end();
    clock += seconds{1000};
    EXPECT_FALSE(monitor.mayExit());
    monitor.end();
    clock += seconds{29};
    EXPECT_FALSE(monitor.mayExit());
    clock += seconds{1};
    EXPECT_TRUE(monitor.mayExit());
}

// If the extra end took the count to -1, the next begin would bring it to 0 and the open request
// would no longer hold the process.
TEST_F(IdleMonitorTests, UnmatchedEndsNeverGoBelowZero) {
    monitor.begin();
    monitor.end();
    monitor.end();
    monitor.begin();
    clock += seconds{60};
    EXPECT_FALSE(monitor.mayExit());
}

TEST_F(IdleMonitorTests, TouchPushesTheExitBack) {
    clock += seconds{20};
    monitor.touch();
    clock += seconds{20};
    EXPECT_FALSE(monitor.mayExit());
    clock += seconds{10};
    EXPECT_TRUE(monitor.mayExit());
}

TEST_F(IdleMonitorTests, ClockSetBackKeepsTheProcess) {
    clock -= seconds{100};
    EXPECT_FALSE(monitor.mayExit());
}

}  // namespace
}  // namespace qm
