#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <QTest>
#include <QThread>

#include "app/model/WorkerFlow.h"
#include "support/qt/GuiStallDetector.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(WorkerFlowTest, WorkRunsOffTheGuiThreadAndResumesOnIt) {
    QObject guard;
    QThread* const gui = QThread::currentThread();
    QThread* worker = nullptr;
    QThread* resumedOn = nullptr;
    int result = 0;
    testing::GuiStallDetector stalls;
    WorkerFlow::run(
        &guard,
        [&worker] {
            worker = QThread::currentThread();
            std::this_thread::sleep_for(300ms);  // a blocking call: the GUI thread must not wait on it
            return 42;
        },
        [&](WorkOutcome<int> outcome) {
            resumedOn = QThread::currentThread();
            result = outcome.value();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumedOn != nullptr; }, 5000));
    EXPECT_NE(worker, gui);
    EXPECT_EQ(resumedOn, gui);
    EXPECT_EQ(result, 42);
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
}

TEST(WorkerFlowTest, AnExceptionReachesTheResumedCode) {
    QObject guard;
    std::optional<std::string> error;
    WorkerFlow::run(
        &guard, []() -> void { throw std::runtime_error("disk gone"); },
        [&](WorkOutcome<void> outcome) {
            try {
                outcome.value();
                error = "";
            } catch (const std::runtime_error& thrown) {
                error = thrown.what();
            }
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 5000));
    EXPECT_EQ(*error, "disk gone");
}

TEST(WorkerFlowTest, WorkWhoseGuardIsGoneRunsToItsEndWithoutResuming) {
    auto guard = std::make_unique<QObject>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool resumed = false;
    WorkerFlow::run(
        guard.get(),
        [finished] {
            std::this_thread::sleep_for(50ms);
            finished->store(true);
        },
        [&](WorkOutcome<void>) { resumed = true; });
    guard.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished->load(); }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace qm
