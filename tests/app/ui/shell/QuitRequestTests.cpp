#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include "app/model/WorkerFlow.h"
#include "app/ui/help/HelpWindow.h"
#include "app/ui/plansheet/ExecutionProgressView.h"
#include "app/ui/shell/QuillmoorApp.h"
#include "app/ui/shell/QuitRequest.h"
#include "app/ui/shell/TerminationSignal.h"
#include "app/ui/shell/WindowManagerClose.h"
#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "tests/app/model/PlanTestServices.h"
#include "tests/app/ui/support/PlanSheetSupport.h"

namespace qm {
namespace {

using testing::ShellFixture;

// No brake, but once held the engine's thread waits in its first question for it until the test
// lets the run go on: the run stays at its first item for as long as the test needs.
class HeldRunBrake final : public CleanupBrakeStoring {
public:
    ~HeldRunBrake() override { release(); }
    std::optional<CleanupBrake> brake() const override {
        if (std::this_thread::get_id() != gui_ && held_.load()) going_.wait();
        return std::nullopt;
    }
    void refreshIfStale() override {}
    void appActivated() override {}
    void start() override {}
    void setOnRulesChange(std::function<void()>) override {}
    void hold() { held_ = true; }
    void release() {
        if (held_.exchange(false)) go_.set_value();
    }

private:
    std::thread::id gui_ = std::this_thread::get_id();
    std::atomic<bool> held_ = false;
    std::promise<void> go_;
    std::shared_future<void> going_ = go_.get_future().share();
};

// Runs the event loop as the app does until something ends it: 0 when the app quit, 7 when it
// had not after a minute.
int eventLoopUntilQuit() {
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(7); });
    return QCoreApplication::exec();
}

DeletionPlan homeFolders(ShellFixture& shell, const std::vector<std::string>& names) {
    std::vector<PlanItem> items;
    for (const std::string& name : names) {
        const std::string path = shell.tree.folder("home/" + name).string();
        items.push_back(testing::planItemOf(testing::inspectedPathCandidate(path, "browserCaches", {testing::trash}),
                                            testing::trash));
    }
    return testing::planOf(items);
}

// SIGTERM while a plan waits in its sheet: the sheet never closes on its own, yet the app quits.
TEST(QuitRequestTest, ASignalWhileThePlanSheetIsOpenQuits) {
    ShellFixture shell;
    shell.showAndLaunch();
    testing::showFlow(shell, PlanFlow{PlanFlow::Review{homeFolders(shell, {"cache"})}});
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &shell.app->quitRequest(), &QuitRequest::request);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(eventLoopUntilQuit(), 0);
}

// The window manager's close as X11 brings it: a WM_PROTOCOLS client message saying
// WM_DELETE_WINDOW, handed to the application's native event filters before Qt takes it. Qt
// itself drops it while a modal sheet blocks the window.
void closeAsTheWindowManagerDoes(ShellFixture& shell) {
    const WindowManagerClose::Atoms atoms{.protocols = 301, .deleteWindow = 302};
    shell.app->followWindowManagerCloses(atoms);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE | 0x80;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(shell.app->window().winId());
    request.type = atoms.protocols;
    request.data.data32[0] = atoms.deleteWindow;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &request, &result);
}

// Closing the main window while a run is at its first item, as the window system asks it with
// the run sheet over it: the window stays and the sheet says the run stops after that item; once
// the run has ended, the app quits.
TEST(QuitRequestTest, ClosingTheWindowDuringARunStopsAfterTheCurrentItemThenQuits) {
    const struct {
        const char* name;
        std::function<void(ShellFixture&)> close;
    } closes[] = {
        {"the window's own close",
         [](ShellFixture& shell) { EXPECT_FALSE(shell.app->window().windowHandle()->close()); }},
        {"the window manager's close", closeAsTheWindowManagerDoes},
    };
    for (const auto& way : closes) {
        SCOPED_TRACE(way.name);
        auto brake = std::make_shared<HeldRunBrake>();
        ShellFixture shell({.adjust = [&](Dependencies& services) {
            services.authenticator = std::make_shared<testing::FakeAuthenticator>();
            services.brakeStore = brake;
        }});
        shell.showAndLaunch();
        const DeletionPlan plan = homeFolders(shell, {"one", "two", "three"});
        testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
        brake->hold();
        shell.model().confirmPlan(plan);
        const auto atFirstItem = [&shell] {
            const auto* running =
                shell.model().flow() ? std::get_if<PlanFlow::Running>(&shell.model().flow()->value) : nullptr;
            return running && running->progress.current;
        };
        ASSERT_TRUE(QTest::qWaitFor(atFirstItem, 30'000));

        way.close(shell);
        EXPECT_TRUE(shell.app->window().isVisible());
        ExecutionProgressView* view = testing::mainWindowOf(shell).planSheet()->progressView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->stoppingLabel().isVisible(); }, 30'000));
        EXPECT_EQ(view->stoppingLabel().text(), shell.localizer->qtext(L::plan::progressStopping()));

        QTimer::singleShot(0, [&brake] { brake->release(); });
        EXPECT_EQ(eventLoopUntilQuit(), 0);
        ASSERT_TRUE(shell.model().flow() && std::holds_alternative<PlanFlow::Done>(shell.model().flow()->value));
        const auto& done = std::get<PlanFlow::Done>(shell.model().flow()->value);
        ASSERT_EQ(done.report.results.size(), 3u);
        EXPECT_TRUE(done.report.results[2].outcome.is<ItemOutcome::Cancelled>()) << "no item after the current one";
    }
}

// The window manager's close while the results sheet is up quits: nothing is left to stop.
TEST(QuitRequestTest, TheWindowManagersCloseOverTheResultsQuits) {
    ShellFixture shell;
    shell.showAndLaunch();
    testing::showFlow(shell, PlanFlow{PlanFlow::Done{.report = {},
                                                     .plan = std::make_shared<const DeletionPlan>(),
                                                     .reportURL = std::nullopt,
                                                     .reportProblem = std::nullopt}});
    QTimer::singleShot(0, [&shell] { closeAsTheWindowManagerDoes(shell); });
    EXPECT_EQ(eventLoopUntilQuit(), 0);
}

// Winding down hides the windows before it waits for the workers: a worker that cannot end until
// the window is gone ends within the wait, so work held on a tool or the helper never freezes a
// window on screen.
TEST(QuitRequestTest, WindingDownHidesTheWindowsBeforeItWaitsForTheWorkers) {
    ShellFixture shell;
    shell.showAndLaunch();
    shell.app->openHelp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.app->helpWindow()));

    struct Gone {
        std::mutex mutex;
        std::condition_variable changed;
        bool hidden = false;
    };
    auto gone = std::make_shared<Gone>();
    // Told on the GUI thread as the main window hides.
    struct HideWatch final : QObject {
        std::shared_ptr<Gone> gone;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) {
                const std::lock_guard lock(gone->mutex);
                gone->hidden = true;
                gone->changed.notify_all();
            }
            return false;
        }
    } watch;
    watch.gone = gone;
    shell.app->window().installEventFilter(&watch);

    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    WorkerFlow::workers().start([gone, &started, &ended] {
        started = true;
        std::unique_lock lock(gone->mutex);
        gone->changed.wait(lock, [&] { return gone->hidden; });
        ended = true;
    });
    // Only a started task is waited for; one still queued is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30'000));

    EXPECT_TRUE(shell.app->windDown(30'000)) << "the worker ended only once the wait was over";
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(shell.app->window().isVisible());
    EXPECT_FALSE(shell.app->helpWindow()->isVisible());
    shell.app->window().removeEventFilter(&watch);
    WorkerFlow::workers().waitForDone();
}

}  // namespace
}  // namespace qm
