#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/concurrency/ScanControl.h"
#include "core/fs/FileSystemError.h"
#include "core/measure/WalkSupervisor.h"
#include "support/SteppingClock.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using WalkSupervisor::StuckCounter;
using testing::SteppingClock;

// Stands in for a file-system call that does not return until the test lets it.
class Blocker {
public:
    void block() {
        std::unique_lock lock(mutex_);
        ++blocked_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        --blocked_;
        changed_.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits at most 5 s until exactly `count` walks are blocked here; false when they never were.
    bool awaitBlocked(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return blocked_ == count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int blocked_ = 0;
    bool released_ = false;
};

MeasureOptions withStallTimeout(double seconds, bool lowIO = false) {
    MeasureOptions options = MeasureOptions::standard();
    options.stallTimeout = seconds;
    options.lowIO = lowIO;
    return options;
}

MeasurementResult bodyResult() {
    MeasurementResult result;
    result.matchedCount = 7;
    result.inspection.digest = "from the body";
    return result;
}

// Every test releases the walks it blocked and waits until none counts as stuck any more, so
// no test meets the stuck-walk limit that an earlier one left behind.
class WalkSupervision : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& blocker : blockers_) blocker->release();
        const auto deadline = Clock::now() + 10s;
        while (StuckCounter::shared().count() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        for (const auto& blocker : blockers_) EXPECT_TRUE(blocker->awaitBlocked(0));
        EXPECT_EQ(StuckCounter::shared().count(), 0);
    }

    std::shared_ptr<Blocker> newBlocker() { return blockers_.emplace_back(std::make_shared<Blocker>()); }

    // A body that blocks, then stops at its job's checkpoint like every walk does.
    static WalkSupervisor::Body blockingBody(std::shared_ptr<Blocker> blocker, std::shared_ptr<WalkJob> job) {
        return [blocker = std::move(blocker), job = std::move(job)] {
            blocker->block();
            job->checkpoint();
            return bodyResult();
        };
    }

    Timestamp startedAt_ = std::chrono::system_clock::now();

private:
    std::vector<std::shared_ptr<Blocker>> blockers_;
};

TEST_F(WalkSupervision, GivesTheBodysResult) {
    auto job = std::make_shared<WalkJob>();
    const auto result = WalkSupervisor::run(job, withStallTimeout(60), startedAt_, [] { return bodyResult(); });
    EXPECT_EQ(result, bodyResult());
}

TEST_F(WalkSupervision, PassesTheBodysErrorOn) {
    auto job = std::make_shared<WalkJob>();
    auto failing = []() -> MeasurementResult { throw FileSystemError::notFound("/gone"); };
    try {
        WalkSupervisor::run(job, withStallTimeout(60), startedAt_, failing);
        FAIL() << "expected the body's error";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::notFound("/gone"));
    }
}

// Walk threads carry one walk after another, so what a walk held (open folders, the caller's
// judging) must be gone by the time it answers, whether with a result or an error.
TEST_F(WalkSupervision, WhatAnAnsweringWalkHeldIsReleasedWhenItsCallerGoesOn) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "error" : "result");
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watched = held;
        auto body = [held = std::move(held), fails]() -> MeasurementResult {
            if (fails) throw FileSystemError::notFound("/gone");
            return bodyResult();
        };
        try {
            WalkSupervisor::run(std::make_shared<WalkJob>(), withStallTimeout(60), startedAt_, std::move(body));
        } catch (const FileSystemError&) {
        }
        EXPECT_TRUE(watched.expired());
    }
}

TEST_F(WalkSupervision, GivesUpAWalkWithoutProgressWithWhatWasReported) {
    auto job = std::make_shared<WalkJob>();
    SizeMeasurement soFar;
    soFar.basis = SizeBasis::measured;
    soFar.fileCount = 3;
    soFar.logical = ByteCount{1000};
    job->report(soFar, 2);
    auto blocker = newBlocker();
    const SteppingClock clock(100ms);

    const auto result =
        WalkSupervisor::run(job, withStallTimeout(0.3), startedAt_, blockingBody(blocker, job), {}, clock.watchdog());

    // Read first at 100 ms; the first look more than 300 ms later gives it up.
    EXPECT_EQ(clock.elapsed(), 500ms);
    EXPECT_EQ(result.size.basis, SizeBasis::partial);
    EXPECT_EQ(result.size.fileCount, 3);
    EXPECT_EQ(result.size.logical, ByteCount{1000});
    EXPECT_EQ(result.size.allocated, ByteCount{0});
    EXPECT_TRUE(result.wasTruncated);
    EXPECT_EQ(result.matchedCount, 2);
    EXPECT_EQ(result.inspection.protectedCount, 2);
    EXPECT_EQ(result.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::Stalled{0}}});
    EXPECT_EQ(result.inspection.inspectedAt, startedAt_);
    EXPECT_TRUE(result.inspection.digest.empty());
    EXPECT_FALSE(result.manifest.has_value());
    EXPECT_EQ(StuckCounter::shared().count(), 1);
}

TEST(WalkSupervisorStalledResult, CarriesTheWholeSecondsOfTheTimeOut) {
    const WalkJob job;
    const Timestamp startedAt{std::chrono::seconds(1'700'000'000)};
    const auto result = WalkSupervisor::stalledResult(job, withStallTimeout(60.9), startedAt);
    EXPECT_EQ(result.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::Stalled{60}}});
    EXPECT_EQ(result.size.logical, ByteCount{0});
    EXPECT_EQ(result.size.basis, SizeBasis::partial);
    EXPECT_EQ(result.inspection.role, ContentRole::generic);
    EXPECT_EQ(result.inspection.inspectedAt, startedAt);
    EXPECT_EQ(result.inspection.entryCount, 0);

    // Time-outs that do not fit in whole milliseconds do not overflow.
    EXPECT_EQ(WalkSupervisor::stalledResult(job, withStallTimeout(std::nan("")), startedAt).inspection.gaps,
              std::vector<InspectionGap>{{InspectionGap::Stalled{0}}});
    EXPECT_EQ(WalkSupervisor::stalledResult(job, withStallTimeout(1e300), startedAt).inspection.gaps,
              std::vector<InspectionGap>{{InspectionGap::Stalled{INT64_MAX}}});
}

TEST_F(WalkSupervision, KeepsAWalkThatMakesProgress) {
    auto job = std::make_shared<WalkJob>();
    auto blocker = newBlocker();
    // The walk moves on every second look, 200 ms apart; after 2 s it answers.
    SteppingClock clock(100ms);
    clock.onLook([job, blocker](int looks) {
        if (looks % 2 == 0) job->heartbeat();
        if (looks == 20) blocker->release();
    });
    auto steady = [blocker] {
        blocker->block();
        return bodyResult();
    };
    EXPECT_EQ(WalkSupervisor::run(job, withStallTimeout(0.3), startedAt_, steady, {}, clock.watchdog()), bodyResult());
    EXPECT_GE(clock.elapsed(), 2s);
}

TEST_F(WalkSupervision, APauseLongerThanTheStallTimeOutIsNoStall) {
    ScanControl control;
    control.pause();
    auto job = std::make_shared<WalkJob>(control.signal());
    auto pausedAtCheckpoint = [job] {
        job->checkpoint();
        return bodyResult();
    };
    SteppingClock clock(100ms);
    auto running = std::async(std::launch::async, [&] {
        return WalkSupervisor::run(job, withStallTimeout(0.2), startedAt_, pausedAtCheckpoint, {}, clock.watchdog());
    });
    // Four times the time-out passes in the pause; then time stands still, so the resumed walk
    // answers before any further time-out.
    ASSERT_TRUE(clock.awaitLooks(8));
    clock.stop();
    EXPECT_EQ(running.wait_for(0s), std::future_status::timeout);
    control.resume();
    EXPECT_EQ(running.get(), bodyResult());
}

TEST_F(WalkSupervision, CancellingTheCallerStopsTheWalkAtItsNextCheckpoint) {
    auto job = std::make_shared<WalkJob>();
    auto blocker = newBlocker();
    auto checking = [job, blocker] {
        job->checkpoint();
        blocker->block();
        job->checkpoint();
        return bodyResult();
    };
    std::stop_source caller;
    const SteppingClock clock(1ms);
    auto running = std::async(std::launch::async, [&] {
        return WalkSupervisor::run(job, withStallTimeout(60), startedAt_, checking, caller.get_token(),
                                   clock.watchdog());
    });
    // The walk runs past its first checkpoint before the caller stops it.
    ASSERT_TRUE(blocker->awaitBlocked(1));
    caller.request_stop();
    blocker->release();
    EXPECT_THROW(running.get(), CancellationError);
}

TEST_F(WalkSupervision, CancellingTheScanReachesAPausedWalk) {
    ScanControl control;
    control.pause();
    auto job = std::make_shared<WalkJob>(control.signal());
    auto pausedAtCheckpoint = [job] {
        job->checkpoint();
        return bodyResult();
    };
    const SteppingClock clock(100ms);
    auto running = std::async(std::launch::async, [&] {
        return WalkSupervisor::run(job, withStallTimeout(60), startedAt_, pausedAtCheckpoint, {}, clock.watchdog());
    });
    ASSERT_TRUE(clock.awaitLooks(3));
    EXPECT_EQ(running.wait_for(0s), std::future_status::timeout);
    control.cancel();
    EXPECT_THROW(running.get(), CancellationError);
}

// A cancelled walk stuck in a call that does not return is still given up on after the stall
// time-out, and the caller learns that the scan was cancelled rather than that the walk stalled.
TEST_F(WalkSupervision, AStuckWalkOfACancelledScanEndsAsCancelled) {
    ScanControl control;
    control.cancel();
    auto job = std::make_shared<WalkJob>(control.signal());
    const SteppingClock clock(100ms);
    EXPECT_THROW(WalkSupervisor::run(job, withStallTimeout(0.3), startedAt_, blockingBody(newBlocker(), job), {},
                                     clock.watchdog()),
                 CancellationError);
}

TEST_F(WalkSupervision, FourStuckWalksMakeNewWalksAnswerAtOnceUntilOneEnds) {
    std::vector<std::shared_ptr<Blocker>> stuck;
    for (int walk = 0; walk < WalkSupervisor::stuckLimit; ++walk) {
        auto job = std::make_shared<WalkJob>();
        auto blocker = stuck.emplace_back(newBlocker());
        const SteppingClock clock(100ms);
        const auto result =
            WalkSupervisor::run(job, withStallTimeout(0), startedAt_, blockingBody(blocker, job), {}, clock.watchdog());
        EXPECT_TRUE(result.wasTruncated);
    }
    EXPECT_EQ(StuckCounter::shared().count(), 4);

    std::atomic<bool> ran = false;
    const SteppingClock unwatched(100ms);
    const auto refused = WalkSupervisor::run(
        std::make_shared<WalkJob>(), withStallTimeout(60), startedAt_,
        [&] {
            ran = true;
            return bodyResult();
        },
        {}, unwatched.watchdog());
    // Answered at once: no walk, and no watchdog looking at one.
    EXPECT_EQ(unwatched.looks(), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(refused.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::Stalled{60}}});

    // The blocked call returns; the walk fails at its checkpoint and no longer counts.
    stuck.front()->release();
    EXPECT_TRUE(stuck.front()->awaitBlocked(0));
    const auto deadline = Clock::now() + 5s;
    while (StuckCounter::shared().count() > 3 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(StuckCounter::shared().count(), 3);

    const auto accepted = WalkSupervisor::run(std::make_shared<WalkJob>(), withStallTimeout(60), startedAt_, [&] {
        ran = true;
        return bodyResult();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(accepted, bodyResult());
}

// The walk thread as /proc/self/task shows it: its name and its niceness.
struct TaskView {
    std::string name;
    long niceness = 0;
};

TaskView taskView(pid_t tid) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    TaskView view;
    std::ifstream(task + "/comm") >> view.name;
    std::ifstream statFile(task + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses: niceness is the 19th field.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 19 && fields >> field; ++index) {
        if (index == 19) view.niceness = std::stol(field);
    }
    return view;
}

TEST_F(WalkSupervision, WalksOnANamedLowPriorityThreadWithLowestBestEffortIOWhenAsked) {
    for (const bool lowIO : {false, true}) {
        SCOPED_TRACE(lowIO ? "low I/O" : "normal I/O");
        auto job = std::make_shared<WalkJob>();
        auto blocker = newBlocker();
        auto seen = std::make_shared<std::promise<std::pair<pid_t, long>>>();
        auto body = [blocker, seen] {
            seen->set_value({static_cast<pid_t>(::gettid()), ::syscall(SYS_ioprio_get, 1, 0)});
            blocker->block();
            return bodyResult();
        };
        auto running = std::async(std::launch::async, [&] {
            return WalkSupervisor::run(job, withStallTimeout(60, lowIO), startedAt_, body);
        });
        const auto [tid, ioPriority] = seen->get_future().get();
        const TaskView view = taskView(tid);
        EXPECT_EQ(view.name, "Quillmoor.walk");
        // Utility priority, or the priority of a test run started at a lower one already.
        EXPECT_EQ(view.niceness, std::max(10, ::getpriority(PRIO_PROCESS, 0)));
        // Best effort at its lowest level: the idle class can starve a walk behind a busy disk.
        constexpr long lowestBestEffort = (2 << 13) | 7;
        EXPECT_EQ(ioPriority == lowestBestEffort, lowIO);
        EXPECT_NE(tid, static_cast<pid_t>(::gettid()));
        blocker->release();
        EXPECT_EQ(running.get(), bodyResult());
    }
}

}  // namespace
}  // namespace qm
