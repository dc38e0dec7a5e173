/*
 * Wires the window, menus, help and quit handling around one start-up outcome, which fixes for the
 * whole run whether there is a model. Without one, the failure window takes the main window's
 * place, and the menus and quit request get a null model. Closing and quitting meet in the quit
 * request: the event filter sends it closes made during a run, and the window manager hook those a
 * sheet blocks. After the event loop, `windDown` hides the windows and waits for the workers.
 */
#include "app/ui/shell/QuillmoorApp.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "app/help/HelpController.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/LogSink.h"
#include "app/model/MainBundle.h"
#include "app/model/WorkerFlow.h"
#include "app/ui/help/HelpWindow.h"
#include "app/ui/kit/WindowFit.h"
#include "app/ui/shell/MainWindow.h"
#include "app/ui/shell/MenuCommands.h"
#include "app/ui/shell/QuitRequest.h"
#include "app/ui/shell/StartupFailureView.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// The guide from the bundle, its labels in the interface language, its actions on the desktop.
HelpController::Setup helpSetup(Localizer& localizer) {
    HelpController::Setup setup;
    if (const auto bundle = MainBundle::main()) setup.resourceRoot = bundle->resourcesPath();
    // Holds the localizer by reference, so it must outlive the help controller; `language` below
    // is instead read once, here.
    setup.resolveLabel = [&localizer](const LocalizedMessage& message) { return localizer.text(message); };
    setup.actions.copy = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        return true;
    };
    setup.actions.open = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    setup.language = localizer.languageCode();
    return setup;
}

}  // namespace

QuillmoorApp::QuillmoorApp(AppStartup::Outcome startup, std::shared_ptr<PluginCleanerModel> plugins,
                           Localizer& localizer, std::shared_ptr<LogSink> log,
                           MainWindowPresenter::Environment environment)
    : localizer_(localizer),
      log_(log),
      presenter_(std::move(environment), log),
      help_(std::make_unique<HelpController>(helpSetup(localizer))) {
    // `startup` is taken by value so that the model can be moved out of it.
    if (auto* ready = std::get_if<std::unique_ptr<AppModel>>(&startup)) {
        model_ = std::move(*ready);
        auto window = std::make_unique<MainWindow>(*model_, plugins.get());
        // Connected while the pointer still has its `MainWindow` type; `window_` only knows a
        // `QMainWindow`, which has no `appeared`.
        connect(window.get(), &MainWindow::appeared, this, &QuillmoorApp::appeared);
        window_ = std::move(window);
    } else {
        window_ = std::make_unique<QMainWindow>();
        window_->setCentralWidget(new StartupFailureView(localizer_, std::get<AppStartup::Failure>(startup)));
        WindowFit::apply(*window_, MainWindow::defaultSize, {});
        retitle();
        connect(&localizer_, &Localizer::choiceChanged, this, &QuillmoorApp::retitle);
    }
    menus_ = std::make_unique<MenuCommands>(
        model_.get(), localizer_,
        [this] { return helpWindow_ && helpWindow_->isActiveWindow() ? help_.get() : nullptr; },
        [this] { openHelp(); });
    menus_->install(*window_);
    // Quitting ends the event loop itself: asking the windows first, as a plain quit does, would
    // let an open sheet refuse it.
    quitRequest_ = std::make_unique<QuitRequest>(model_.get(), [] { QCoreApplication::exit(0); });
    // Comes after `quitRequest_` is made, because the filter dereferences it for a close of this
    // window.
    window_->installEventFilter(this);
    if (const auto atoms = WindowManagerClose::x11Atoms()) followWindowManagerCloses(*atoms);
    // The window is the main window's host for its whole life, with a model or without.
    presenter_.registerMainWindow(*window_);
    // Last, since registering serves a request already waiting, which needs the window registered.
    presenter_.registerPresent([this] { presenter_.presentMainWindow([this] { window_->show(); }); });
}

// Defined here, where the types the header only declares are complete. Members go in reverse
// order: the close hook before the window it refers to, the help window before its controller, the
// main window before the model.
QuillmoorApp::~QuillmoorApp() = default;

void QuillmoorApp::followWindowManagerCloses(WindowManagerClose::Atoms atoms) {
    windowManagerClose_ = std::make_unique<WindowManagerClose>(*window_, atoms, [this] { quitRequest_->request(); });
}

void QuillmoorApp::openHelp() {
    if (!helpWindow_) {
        helpWindow_ = std::make_unique<HelpWindow>(*help_, localizer_);
        menus_->install(*helpWindow_);
    }
    // A plain `show()` would leave a minimised window minimised.
    if (helpWindow_->isMinimized()) {
        helpWindow_->showNormal();
    } else {
        helpWindow_->show();
    }
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

bool QuillmoorApp::windDown(int longestWaitMilliseconds) {
    if (helpWindow_) helpWindow_->hide();
    window_->hide();
    if (model_) {
        model_->cancelScan();
        model_->saveUnsavedReports();
    }
    // Reads still queued are dropped before the wait, so its time goes to work already running.
    WorkerFlow::dropWaitingReads();
    return WorkerFlow::workers().waitForDone(longestWaitMilliseconds);
}

bool QuillmoorApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.get() || event->type() != QEvent::Close || !quitRequest_->runInProgress()) return false;
    // A close event starts out accepted, so it must be ignored for the window to stay; returning
    // true then keeps it from the window's own handler.
    event->ignore();
    quitRequest_->request();
    return true;
}

void QuillmoorApp::retitle() { window_->setWindowTitle(localizer_.qtext(L::app::name())); }

void QuillmoorApp::appeared() {
    log_->write(LogSink::Level::standard, "Main window appeared.");
    // Not checked for null: only the branch with a model connects this slot.
    AppModel* model = model_.get();
    model->launch(
        [model] {
            // The setting is read when the launch continues, not when the window appears.
            if (model->settings().autoScanOnLaunch) model->startScan();
        },
        [this] { emit launchEnded(); });
}

}  // namespace qm
