/*
 * Checks when MainWindowPresenter asks for the main window to be shown, using a fake platform and
 * no real window. Requests go into the presenter, which puts its work in the fake's queue; nothing
 * is presented until the test runs that queue. This makes the two phases visible separately: what
 * was scheduled, and what the flush then decided from the window state at that moment.
 */
#include <gtest/gtest.h>

#include "app/ui/shell/MainWindowPresenter.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

using MainState = MainWindowPresenter::MainState;
using testing::RecordingLogSink;

// The platform as the presenter sees it: a window state, a hidden flag and a queue the test runs.
struct FakePlatform {
    MainState state = MainState::absent;
    bool hidden = false;
    std::vector<std::function<void()>> queue;
    int presented = 0;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    // The callbacks capture `this`, so a FakePlatform must stay where it was built; a copy would
    // still read the state of the first. The presenter is declared last because members are built
    // in order and it takes the finished log.
    MainWindowPresenter presenter{
        MainWindowPresenter::Environment{
            .mainState = [this] { return state; },
            .isHidden = [this] { return hidden; },
            .schedule = [this](std::function<void()> work) { queue.push_back(std::move(work)); },
        },
        log};

    void registerAction() {
        presenter.registerPresent([this] { ++presented; });
    }
    void runQueue() {
        // The queue is emptied before its work runs. Work that schedules more then adds to a fresh
        // queue, which neither disturbs this loop nor runs until the next call.
        for (const auto& work : std::exchange(queue, {})) work();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> texts;
        for (const auto& line : log->lines) texts.push_back(line.text);
        return texts;
    }
};

TEST(MainWindowPresenterTest, ALaunchLeavesAShownOrMinimizedWindowAndShowsAnAbsentOne) {
    struct Case {
        MainState state;
        std::string line;
        int presented;
    };
    // Only an absent window is presented at launch. A minimized one stays in the Dock, the
    // opposite of what a reopen does with it.
    for (const Case& test : std::vector<Case>{
             {MainState::onScreen, "Main window on screen; nothing to do.", 0},
             {MainState::minimized, "Main window in the Dock at launch; left there.", 0},
             {MainState::absent, "Main window not on screen (launch); asked Qt to show it.", 1},
         }) {
        FakePlatform platform;
        platform.registerAction();
        platform.state = test.state;
        platform.presenter.requestLaunch();
        EXPECT_EQ(platform.presented, 0) << "never inside the event that asked";
        platform.runQueue();
        EXPECT_EQ(platform.lines(), std::vector<std::string>{test.line});
        EXPECT_EQ(platform.presented, test.presented);
        EXPECT_FALSE(platform.presenter.pending());
    }
}

// True tells the caller to go on with its own handling, false that the presenter takes it over. It
// is true for a window on screen and also while no present action is registered.
TEST(MainWindowPresenterTest, AReopenAnswersWhetherTheCallerMustStillAct) {
    FakePlatform platform;
    platform.state = MainState::onScreen;
    EXPECT_TRUE(platform.presenter.handleReopen());
    EXPECT_TRUE(platform.queue.empty());

    platform.state = MainState::minimized;
    EXPECT_TRUE(platform.presenter.handleReopen()) << "no action registered yet";
    EXPECT_TRUE(platform.queue.empty()) << "the request waits for the action";
    // Registering the action is what schedules the waiting reopen; the test makes no further
    // request before running the queue.
    platform.registerAction();
    platform.runQueue();
    EXPECT_EQ(platform.presented, 1);
    EXPECT_EQ(platform.lines(), std::vector<std::string>{"Main window not on screen (reopen); asked Qt to show it."});

    EXPECT_FALSE(platform.presenter.handleReopen()) << "the action is there: the presenter acts";
    platform.runQueue();
    EXPECT_EQ(platform.presented, 2);
}

TEST(MainWindowPresenterTest, EventsOfOneTurnCauseOneFlushAndAReopenIsNeverDowngraded) {
    FakePlatform platform;
    platform.registerAction();
    platform.state = MainState::minimized;
    platform.presenter.requestLaunch();
    platform.presenter.handleReopen();
    platform.presenter.requestLaunch();
    platform.presenter.scheduleFlush();
    EXPECT_EQ(platform.queue.size(), 1U);
    // The launch that came after the reopen didn't replace it. The kind matters for the result: a
    // launch would leave the minimized window alone and present nothing.
    EXPECT_EQ(platform.presenter.pending(), MainWindowPresenter::Request::reopen);
    platform.runQueue();
    EXPECT_EQ(platform.presented, 1) << "a minimized window is brought back on reopen";
}

TEST(MainWindowPresenterTest, AHiddenAppWaitsUntilItIsShownAgain) {
    FakePlatform platform;
    platform.registerAction();
    platform.hidden = true;
    platform.presenter.requestLaunch();
    EXPECT_TRUE(platform.queue.empty());
    // Clearing the flag alone starts nothing; the kept request goes on only when scheduleFlush is
    // called. Calling it twice still presents once, since the request is used up by the first
    // flush.
    platform.hidden = false;
    platform.presenter.scheduleFlush();
    platform.presenter.scheduleFlush();
    platform.runQueue();
    EXPECT_EQ(platform.presented, 1);
    EXPECT_TRUE(platform.queue.empty());
}

}  // namespace
}  // namespace qm
