/*
 * Tests pausing, resuming and cancelling through ScanControl, its child controls and the signal it
 * hands to other threads. Checkpoints that may block run on their own thread through
 * checkpointOnThread, isBlocked tells whether they are still waiting, and the Outcome tells
 * whether they returned or were cancelled. A parameterised suite runs short sequences of
 * operations and compares the final state. The remaining tests cover how children follow their
 * parent and how several threads share one signal.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/concurrency/ScanControl.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using State = ScanControl::State;

// How a blocked checkpoint ended.
enum class Outcome { returned, cancelled };

// Runs a checkpoint on a thread of its own, so the test can see whether it blocks.
std::future<Outcome> checkpointOnThread(std::function<void()> checkpoint) {
    // CancellationError becomes an ordinary result here, while another exception would come out of
    // get(). A future from std::async waits for its task when destroyed, so a control declared
    // before the future outlives a checkpoint that refers to it.
    return std::async(std::launch::async, [checkpoint = std::move(checkpoint)] {
        try {
            checkpoint();
            return Outcome::returned;
        } catch (const CancellationError&) {
            return Outcome::cancelled;
        }
    });
}

// No result within 100 ms is taken as blocked, so a positive answer costs that long. It does not
// consume the future, and the outcome can still be read with get().
bool isBlocked(const std::future<Outcome>& outcome) { return outcome.wait_for(100ms) == std::future_status::timeout; }

TEST(ScanControl, CheckpointPassesWhileRunningAndFailsOnceCancelled) {
    ScanControl control;
    EXPECT_NO_THROW(control.checkpoint());
    EXPECT_FALSE(control.isCancelled());
    control.cancel();
    EXPECT_TRUE(control.isCancelled());
    EXPECT_THROW(control.checkpoint(), CancellationError);
}

TEST(ScanControl, PausedCheckpointWaitsForResume) {
    ScanControl control;
    control.pause();
    EXPECT_FALSE(control.isCancelled());
    auto outcome = checkpointOnThread([&] { control.checkpoint(); });
    EXPECT_TRUE(isBlocked(outcome));
    control.resume();
    EXPECT_EQ(outcome.get(), Outcome::returned);
}

TEST(ScanControl, PausedCheckpointFailsWhenCancelled) {
    ScanControl control;
    control.pause();
    auto outcome = checkpointOnThread([&] { control.checkpoint(); });
    EXPECT_TRUE(isBlocked(outcome));
    control.cancel();
    EXPECT_EQ(outcome.get(), Outcome::cancelled);
}

TEST(ScanControl, CheckpointResumedButPausedAgainKeepsWaiting) {
    ScanControl control;
    control.pause();
    auto outcome = checkpointOnThread([&] { control.checkpoint(); });
    EXPECT_TRUE(isBlocked(outcome));
    control.resume();
    control.pause();
    // A waiter that got its turn during the short resume has returned; one that only gets it
    // after the second pause waits again, until the next resume.
    if (isBlocked(outcome)) control.resume();
    // Both paths lead here: the waiter returned during the short resume, or the resume just above
    // let it go. The 30 seconds are only reached when neither woke it.
    const bool answered = outcome.wait_for(30s) == std::future_status::ready;
    if (!answered) control.cancel();  // releases the waiter, so the test ends either way
    EXPECT_TRUE(answered);
    EXPECT_EQ(outcome.get(), Outcome::returned);
}

// One row of the state table: the operations to apply in order to a new control, and the state
// they must lead to. An empty list checks the initial state.
struct StateCase {
    const char* name;
    std::vector<void (ScanControl::*)()> operations;
    State expected;
};

// Shown by name in test listings.
void PrintTo(const StateCase& value, std::ostream* out) { *out << value.name; }

class ScanControlStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ScanControlStates, EndInTheExpectedState) {
    ScanControl control;
    for (auto operation : GetParam().operations) (control.*operation)();
    EXPECT_EQ(control.state(), GetParam().expected);
    // The signal must report the same state as the control it came from.
    EXPECT_EQ(control.signal()->currentState(), GetParam().expected);
}

// Pauses are not counted: after two of them a single resume is enough to run again. Cancelled is
// final, so neither pause nor resume leaves it. The names become part of the test names, so they
// must be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Transitions, ScanControlStates,
    ::testing::Values(StateCase{"NewIsRunning", {}, State::running},
                      StateCase{"PauseTwiceResumeOnce",
                                {&ScanControl::pause, &ScanControl::pause, &ScanControl::resume},
                                State::running},
                      StateCase{"ResumeWhileRunning", {&ScanControl::resume}, State::running},
                      StateCase{"CancelTwice", {&ScanControl::cancel, &ScanControl::cancel}, State::cancelled},
                      StateCase{"PauseAfterCancel", {&ScanControl::cancel, &ScanControl::pause}, State::cancelled},
                      StateCase{"ResumeAfterCancel",
                                {&ScanControl::pause, &ScanControl::cancel, &ScanControl::resume},
                                State::cancelled},
                      StateCase{"CancelWhilePaused", {&ScanControl::pause, &ScanControl::cancel}, State::cancelled}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(ScanControlChildren, FollowTheirParent) {
    ScanControl parent;
    // Made while the parent runs, so the changes checked below reach the child through the
    // parent's later calls and not through its starting state.
    auto child = parent.makeChild();
    EXPECT_EQ(child->state(), State::running);
    parent.pause();
    EXPECT_EQ(child->state(), State::paused);
    parent.resume();
    EXPECT_EQ(child->state(), State::running);
    parent.cancel();
    EXPECT_EQ(child->state(), State::cancelled);
    EXPECT_EQ(child->signal()->currentState(), State::cancelled);
}

// The parent is already running, so its resume changes nothing and must not be passed on;
// otherwise it would undo the child's own pause.
TEST(ScanControlChildren, ResumeOfARunningParentDoesNotReachAChildPausedOnItsOwn) {
    ScanControl parent;
    auto child = parent.makeChild();
    child->pause();
    parent.resume();
    EXPECT_EQ(child->state(), State::paused);
}

// The counterpart for pause is different: repeating it on a paused parent still reaches the
// children. The child goes from paused to running by its own resume and back to paused with the
// parent's second call.
TEST(ScanControlChildren, PauseOfAPausedParentPausesAChildResumedOnItsOwn) {
    ScanControl parent;
    auto child = parent.makeChild();
    parent.pause();
    child->resume();
    parent.pause();
    EXPECT_EQ(child->state(), State::paused);
}

TEST(ScanControlChildren, MadeInTheParentsState) {
    ScanControl paused;
    paused.pause();
    auto pausedChild = paused.makeChild();
    EXPECT_EQ(pausedChild->state(), State::paused);
    auto outcome = checkpointOnThread([&] { pausedChild->checkpoint(); });
    EXPECT_TRUE(isBlocked(outcome));
    // The child was born paused and never paused by itself, so resuming the parent has to wake a
    // thread blocked in the child's checkpoint.
    paused.resume();
    EXPECT_EQ(outcome.get(), Outcome::returned);

    ScanControl cancelled;
    cancelled.cancel();
    auto cancelledChild = cancelled.makeChild();
    EXPECT_TRUE(cancelledChild->isCancelled());
    EXPECT_THROW(cancelledChild->checkpoint(), CancellationError);
}

TEST(ControlSignal, BlocksWalkThreadsWhilePausedAndWakesThemAll) {
    ScanControl control;
    control.pause();
    // One signal serves the whole test. The lambdas capture it by value, and it must keep
    // following the control through the second pause and the cancellation.
    const auto signal = control.signal();
    auto first = checkpointOnThread([signal] { signal->checkpoint(); });
    auto second = checkpointOnThread([signal] { signal->checkpoint(); });
    EXPECT_TRUE(isBlocked(first));
    EXPECT_TRUE(isBlocked(second));
    control.resume();
    EXPECT_EQ(first.get(), Outcome::returned);
    EXPECT_EQ(second.get(), Outcome::returned);

    control.pause();
    auto third = checkpointOnThread([signal] { signal->checkpoint(); });
    EXPECT_TRUE(isBlocked(third));
    control.cancel();
    EXPECT_EQ(third.get(), Outcome::cancelled);
}

// Walk threads read the state without the mutex, at every folder and checkpoint, while the
// control changes it: each must see the pauses and resumes and end with the cancellation.
TEST(ControlSignal, ThreadsReadingTheStateFollowEveryChange) {
    ScanControl control;
    const auto signal = control.signal();
    std::vector<std::future<Outcome>> threads;
    // Two rounds start four threads: two that block in checkpoint() during pauses and two that
    // only poll the state.
    for (int index = 0; index < 2; ++index) {
        // This loop has no exit of its own; it ends when checkpoint() throws CancellationError,
        // which checkpointOnThread reports as cancelled.
        threads.push_back(checkpointOnThread([signal] {
            while (true) signal->checkpoint();
        }));
        // Polls without ever blocking, then throws by hand so that it reports the same outcome as
        // the checkpoint threads.
        threads.push_back(checkpointOnThread([signal] {
            while (signal->currentState() != State::cancelled) std::this_thread::yield();
            throw CancellationError();
        }));
    }
    for (int round = 0; round < 1000; ++round) {
        control.pause();
        control.resume();
    }
    // Cancelling from the paused state means threads may be blocked in checkpoint() at that
    // moment, and these must be woken and end as cancelled too.
    control.pause();
    control.cancel();
    for (auto& thread : threads) EXPECT_EQ(thread.get(), Outcome::cancelled);
}

}  // namespace
}  // namespace qm
