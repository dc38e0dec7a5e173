/*
 * Requests to show the main window wait in pending_ until a queued flush looks at the window's
 * state and calls present_ if it has to be brought up. The request and the action may come in
 * either order: requestLaunch, handleReopen and registerPresent all end in scheduleFlush, which
 * queues nothing until both are there.
 */
#include "app/ui/shell/MainWindowPresenter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/model/LogSink.h"

namespace qm {

MainWindowPresenter::MainWindowPresenter(Environment environment, std::shared_ptr<LogSink> log)
    : environment_(std::move(environment)), log_(std::move(log)) {
    // The default probe reads registered_ through this, so it is filled in here and not in the
    // static liveEnvironment. A destroyed window clears the QPointer and counts as absent.
    if (!environment_.mainState) {
        environment_.mainState = [this] {
            if (!registered_) return MainState::absent;
            // Qt reports a minimized window as visible too, so this test has to come before
            // isVisible.
            if (registered_->isMinimized()) return MainState::minimized;
            return registered_->isVisible() ? MainState::onScreen : MainState::absent;
        };
    }
}

MainWindowPresenter::Environment MainWindowPresenter::liveEnvironment() {
    return Environment{
        .mainState = {},
        .isHidden = [] { return false; },
        .schedule =
            [](std::function<void()> work) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
            },
    };
}

void MainWindowPresenter::registerMainWindow(QWidget& window) {
    if (registered_ != &window) log("Main window registered.");
    registered_ = &window;
}

void MainWindowPresenter::presentMainWindow(const std::function<void()>& open) {
    if (registered_ && (registered_->isVisible() || registered_->isMinimized())) {
        if (registered_->isMinimized()) registered_->showNormal();
        registered_->raise();
        registered_->activateWindow();
        return;
    }
    open();
}

void MainWindowPresenter::registerPresent(std::function<void()> present) {
    present_ = std::move(present);
    scheduleFlush();
}

void MainWindowPresenter::requestLaunch() {
    // A launch never replaces a waiting request, while a reopen does. A launch and then a reopen
    // before the flush are therefore served as a reopen, which restores a minimized window that a
    // launch would leave alone.
    if (!pending_) pending_ = Request::launch;
    scheduleFlush();
}

bool MainWindowPresenter::handleReopen() {
    if (environment_.mainState() == MainState::onScreen) return true;
    pending_ = Request::reopen;
    const bool noAction = !present_;
    scheduleFlush();
    return noAction;
}

void MainWindowPresenter::scheduleFlush() {
    if (!pending_ || !present_ || isScheduled_ || environment_.isHidden()) return;
    isScheduled_ = true;
    std::weak_ptr<MainWindowPresenter*> presenter = self_;
    environment_.schedule([presenter] {
        if (const auto alive = presenter.lock()) (*alive)->flush();
    });
}

void MainWindowPresenter::flush() {
    // Cleared before anything else, so a request made while present_ runs can queue the next
    // flush.
    isScheduled_ = false;
    if (!pending_ || !present_ || environment_.isHidden()) return;
    // Taking the request empties pending_ first, so it is used up even when the window needs
    // nothing.
    const Request request = *std::exchange(pending_, std::nullopt);
    switch (environment_.mainState()) {
        case MainState::onScreen:
            log("Main window on screen; nothing to do.");
            return;
        case MainState::minimized:
            if (request == Request::launch) {
                log("Main window in the Dock at launch; left there.");
                return;
            }
            break;
        case MainState::absent:
            break;
    }
    log(request == Request::launch ? "Main window not on screen (launch); asked Qt to show it."
                                   : "Main window not on screen (reopen); asked Qt to show it.");
    present_();
}

void MainWindowPresenter::log(const char* line) { log_->write(LogSink::Level::standard, line); }

}  // namespace qm
