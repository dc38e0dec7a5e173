#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

namespace qm {

class LogSink;

// Decides, at launch and whenever another start asks for it, whether the main window must be
// brought up, and does so without disturbing a window already on screen or one the user left
// minimized at launch. Requests are served by one flush queued after the event that asked, so
// any number of requests in one turn of the event loop cause a single flush. GUI thread only.
class MainWindowPresenter {
public:
    enum class Request { launch, reopen };
    enum class MainState { absent, onScreen, minimized };

    // The platform's probes, replaceable in tests.
    struct Environment {
        std::function<MainState()> mainState;
        std::function<bool()> isHidden;
        std::function<void(std::function<void()>)> schedule;
    };

    MainWindowPresenter(Environment environment, std::shared_ptr<LogSink> log);

    // The live probes: the registered main window's state, an application that is never hidden
    // (the desktop has no such state) and the event loop's queue.
    static Environment liveEnvironment();

    // The window that shows the main window's content; logs "Main window registered." when it
    // is another window than the one registered.
    void registerMainWindow(QWidget& window);
    QWidget* registeredMainWindow() const { return registered_; }
    // Brings the registered window forward (restoring it when minimized), or calls `open`.
    void presentMainWindow(const std::function<void()>& open);

    // The action that brings the main window up; serves a waiting request.
    void registerPresent(std::function<void()> present);
    void requestLaunch();
    // True when nothing else needs doing by the caller: the window is on screen, or no action is
    // registered yet (the request waits for one).
    bool handleReopen();
    void scheduleFlush();

    const std::optional<Request>& pending() const { return pending_; }

private:
    void flush();
    void log(const char* line);

    Environment environment_;
    std::shared_ptr<LogSink> log_;
    std::function<void()> present_;
    std::optional<Request> pending_;
    bool isScheduled_ = false;
    QPointer<QWidget> registered_;
    // Scheduled work checks it, so a flush queued before the presenter went does nothing.
    std::shared_ptr<MainWindowPresenter*> self_ = std::make_shared<MainWindowPresenter*>(this);
};

}  // namespace qm
