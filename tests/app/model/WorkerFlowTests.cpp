/*
 * Checks that blocking work handed to WorkerFlow runs on another thread and that its outcome, a
 * value or an exception, comes back on the GUI thread, unless the guard object has been destroyed
 * meanwhile. The tests wait with QTest::qWaitFor, which keeps the event loop turning so that the
 * resume can be delivered. The last test checks the stall detector that the first one depends on.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <QTest>
#include <QThread>

#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileSystemError.h"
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
    // Made before the work starts, so that the whole 300 ms sleep falls within its watch.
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
    // The lambdas hold references to locals of this test, so it must not go on before the resume
    // has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumedOn != nullptr; }, 30'000));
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
                // Asking for the value is what throws the stored exception again, here on the GUI
                // thread, even though the work returns nothing.
                outcome.value();
                // Set here too, so that a missing exception ends the wait and fails the comparison
                // instead of using up the 30 seconds.
                error = "";
            } catch (const std::runtime_error& thrown) {
                error = thrown.what();
            }
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 30'000));
    EXPECT_EQ(*error, "disk gone");
}

// A resume takes the failure as the user is told it, whatever was thrown, and tells a
// cancellation apart; a success has no failure.
TEST(WorkerFlowTest, AFailureIsToldAsTheUserSeesIt) {
    // A null error stands for success. The thrown 7 has no description to show, so the general
    // message is expected, and a cancellation has a failure text as well as its own flag.
    const struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<LocalizedMessage> failure;
        bool cancelled;
    } cases[] = {
        {"success", nullptr, std::nullopt, false},
        {"a description", std::make_exception_ptr(std::runtime_error("disk gone")),
         LocalizedMessage::verbatim("disk gone"), false},
        {"a message of its own", std::make_exception_ptr(FileSystemError::notFound("/x")),
         FileSystemError::notFound("/x").message(), false},
        {"no std::exception", std::make_exception_ptr(7), L::model::unexpectedError(), false},
        {"a cancellation", std::make_exception_ptr(CancellationError{}), LocalizedMessage::verbatim("cancelled"), true},
    };
    for (const Case& outcome : cases) {
        SCOPED_TRACE(outcome.name);
        const auto made = outcome.error ? WorkOutcome<int>::failed(outcome.error) : WorkOutcome<int>::succeeded(1);
        EXPECT_EQ(made.failure(), outcome.failure);
        EXPECT_EQ(made.wasCancelled(), outcome.cancelled);
    }
}

TEST(WorkerFlowTest, WorkWhoseGuardIsGoneRunsToItsEndWithoutResuming) {
    auto guard = std::make_unique<QObject>();
    // Shared with the work by copy, so the flag stays valid for the worker however long it runs.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool resumed = false;
    WorkerFlow::run(
        guard.get(),
        [finished] {
            std::this_thread::sleep_for(50ms);
            finished->store(true);
        },
        [&](WorkOutcome<void>) { resumed = true; });
    // Destroyed while the work is still in its 50 ms sleep, so the guard is gone by the time there
    // is something to resume.
    guard.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished->load(); }, 30'000));
    // The flag is set before the work returns, so a resume could still be on its way; this gives
    // it time to arrive and be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(resumed);
}

// The detector the tests above rely on still sees the GUI thread held, whether it waits on a
// blocking call or computes, though it leaves out time spent waiting for a processor.
TEST(GuiStallDetectorTest, SeesTheGuiThreadHeldByAWaitOrByWork) {
    const std::vector<std::pair<const char*, std::function<void()>>> holds{
        {"blocked", [] { std::this_thread::sleep_for(300ms); }},
        {"busy",
         [] {
             // 300 ms of this thread's own processor time, however loaded the machine is.
             const auto cpu = [] {
                 timespec now{};
                 clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
                 return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
             };
             // Measured in processor time because the detector leaves out waiting for a processor:
             // on a loaded machine, 300 ms by the wall clock could hold far less work.
             const auto until = cpu() + 300ms;
             while (cpu() < until) {
             }
         }},
    };
    for (const auto& [name, hold] : holds) {
        SCOPED_TRACE(name);
        testing::GuiStallDetector stalls;
        // The event loop turns before and after the hold, so the hold lies between two turns.
        QTest::qWait(50);
        hold();
        QTest::qWait(50);
        // Leaves 50 ms of slack below the 300 ms hold.
        EXPECT_GE(stalls.longestGap(), 250ms);
    }
}

}  // namespace
}  // namespace qm
