#pragma once

#include <memory>

#include <QMainWindow>
#include <QObject>

#include "app/model/AppStartup.h"
#include "app/ui/shell/MainWindowPresenter.h"
#include "app/ui/shell/WindowManagerClose.h"

namespace qm {

class AppModel;
class HelpController;
class HelpWindow;
class Localizer;
class LogSink;
class MainWindow;
class MenuCommands;
class PluginCleanerModel;
class QuitRequest;

// The app's objects for the whole run: the start-up outcome and the main window that shows the
// model (or why it could not be built), served by the presenter. Every time the model's window
// appears it logs "Main window appeared." and asks for the model's one launch, whose
// continuation starts the first scan when the settings ask for it.
class QuillmoorApp final : public QObject {
    Q_OBJECT

public:
    // `plugins` is the model's Plugin Cleaner, typed for its page, when it is the real one; the
    // model keeps it.
    QuillmoorApp(AppStartup::Outcome startup, std::shared_ptr<PluginCleanerModel> plugins, Localizer& localizer,
                 std::shared_ptr<LogSink> log,
                 MainWindowPresenter::Environment environment = MainWindowPresenter::liveEnvironment());
    ~QuillmoorApp() override;

    // None when start-up failed.
    AppModel* model() const { return model_.get(); }
    // The model's window, or the window of the start-up failure.
    QMainWindow& window() const { return *window_; }
    MainWindowPresenter& presenter() { return presenter_; }
    HelpController& helpController() { return *help_; }
    // None until help is first opened; then the one help window for the whole run.
    HelpWindow* helpWindow() const { return helpWindow_.get(); }
    const MenuCommands& menus() const { return *menus_; }
    // Every request to quit: SIGTERM and SIGINT, and the main window closed during a removal run
    // or while a sheet is up.
    QuitRequest& quitRequest() { return *quitRequest_; }
    // Takes the window manager's close of the main window that a modal sheet blocks as a request
    // to quit; on X11 from the start, elsewhere (a test) with the atoms given.
    void followWindowManagerCloses(WindowManagerClose::Atoms atoms);

    // Brings the help window to the front, restoring it when minimised; never opens a second.
    void openHelp();

    // As the platform's launch does: asks the presenter to bring the main window up.
    void finishLaunching() { presenter_.requestLaunch(); }

    // Once the event loop has ended: the windows go first, so the bounded wait for work still
    // running on the workers (a tool, the helper, a slow disk) never shows as a frozen window;
    // then the scan is told to stop and the workers are waited for. True when they all ended in time.
    bool windDown(int longestWaitMilliseconds);

signals:
    // The model's launch has ended (once per window appearance that waited for it).
    void launchEnded();

private:
    // The main window closed during a removal run stays until the run has stopped, then quits.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void appeared();
    void retitle();

    Localizer& localizer_;
    std::shared_ptr<LogSink> log_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<QMainWindow> window_;
    MainWindowPresenter presenter_;
    std::unique_ptr<HelpController> help_;
    std::unique_ptr<HelpWindow> helpWindow_;
    std::unique_ptr<MenuCommands> menus_;
    std::unique_ptr<QuitRequest> quitRequest_;
    std::unique_ptr<WindowManagerClose> windowManagerClose_;
};

}  // namespace qm
