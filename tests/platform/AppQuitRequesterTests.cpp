#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/system/SystemProcessInspector.h"
#include "platform/AppQuitRequester.h"
#include "support/Eventually.h"

namespace qm {
namespace {

// A child running `sleep` far longer than any wait of the tests, with SIGTERM ignored when asked;
// killed and reaped at the end of the scope if it still runs.
class Child {
public:
    explicit Child(bool ignoresTerm) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (ignoresTerm) ::signal(SIGTERM, SIG_IGN);  // kept across exec
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        testing::eventually([this] { return record().has_value(); });
    }
    ~Child() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The child as a snapshot lists it once it runs sleep.
    std::optional<RunningProcess> record() const {
        auto process = SystemProcessInspector().process(pid_);
        if (process && process->name == "sleep") return process;
        return std::nullopt;
    }
    bool isRunning() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

private:
    pid_t pid_ = -1;
};

struct Waits {
    int count = 0;
    // Really waits a little, so that a child has time to end between polls; with `child`, until it
    // has ended (30 s at most in all), so that a loaded machine that is slow to end it is no failure.
    AppQuitRequester requester(const Child* child = nullptr) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        return AppQuitRequester([this, child, giveUp](std::chrono::milliseconds interval) {
            EXPECT_EQ(interval, AppQuitRequester::pollInterval);
            ++count;
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } while (child != nullptr && child->isRunning() && std::chrono::steady_clock::now() < giveUp);
        });
    }
};

TEST(AppQuitRequester, AChildThatEndsOnTermIsSeenGone) {
    const Child child(false);
    const auto record = child.record();
    ASSERT_TRUE(record);
    Waits waits;
    EXPECT_TRUE(waits.requester(&child).requestQuit("sleep", *record));
    EXPECT_FALSE(child.isRunning());
    EXPECT_GE(waits.count, 1);
    EXPECT_LT(waits.count, AppQuitRequester::polls);
}

TEST(AppQuitRequester, AChildThatIgnoresTermIsPolledFortyTimesAndKeepsRunning) {
    const Child child(true);
    const auto record = child.record();
    ASSERT_TRUE(record);
    Waits waits;
    EXPECT_FALSE(waits.requester().requestQuit("sleep", *record));
    EXPECT_EQ(waits.count, AppQuitRequester::polls);
    EXPECT_TRUE(child.isRunning());
}

// A record that no longer describes the process at its pid (the pid was reused) is refused
// without a signal.
TEST(AppQuitRequester, ALiveProcessUnlikeItsRecordIsNotSignalled) {
    const Child child(false);
    const auto record = child.record();
    ASSERT_TRUE(record);
    const struct Case {
        const char* name;
        RunningProcess changed;
    } cases[] = {
        {"start time",
         [&] {
             auto p = *record;
             p.startTime += 1;
             return p;
         }()},
        {"unknown start time",
         [&] {
             auto p = *record;
             p.startTime = 0;
             return p;
         }()},
        {"user",
         [&] {
             auto p = *record;
             p.uid += 1;
             return p;
         }()},
        {"name",
         [&] {
             auto p = *record;
             p.name = "other";
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Waits waits;
        EXPECT_FALSE(waits.requester().requestQuit("sleep", c.changed));
        EXPECT_EQ(waits.count, 0);
        EXPECT_TRUE(child.isRunning());
    }
}

TEST(AppQuitRequester, AnEndedProcessIsGoneAndLowPidsAndTheAppAreNeverAsked) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    Waits waits;
    EXPECT_TRUE(waits.requester().requestQuit("gone", RunningProcess{ended, 1, 0, "gone", {}, 1}));
    for (const std::int32_t pid : {1, 0, -1, static_cast<std::int32_t>(::getpid())}) {
        SCOPED_TRACE(pid);
        auto self = SystemProcessInspector().process(::getpid());
        ASSERT_TRUE(self);
        self->pid = pid;
        EXPECT_FALSE(waits.requester().requestQuit("x", *self));
    }
    EXPECT_EQ(waits.count, 0);
}

}  // namespace
}  // namespace qm
