/*
 * Turns the startup outcome into a window: the main window over the model, or a plain window with
 * the failure view. Either one is registered with the presenter, which is given the callback that
 * shows it. When the main window reports that it has appeared, the model is launched, and
 * launchEnded follows from the launch's second callback.
 */
#include "app/shell/QuillmoorApp.h"

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/LogSink.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StartupFailureView.h"
#include "core/catalog/L.h"

namespace qm {

QuillmoorApp::QuillmoorApp(AppStartup::Outcome startup, Localizer& localizer, std::shared_ptr<LogSink> log,
                           MainWindowPresenter::Environment environment)
    : localizer_(localizer), log_(log), presenter_(std::move(environment), log) {
    if (auto* ready = std::get_if<std::unique_ptr<AppModel>>(&startup)) {
        model_ = std::move(*ready);
        auto window = std::make_unique<MainWindow>(*model_);
        // Connected while the pointer still has the MainWindow type, since window_ holds it as its
        // base class, which has no such signal.
        connect(window.get(), &MainWindow::appeared, this, &QuillmoorApp::appeared);
        window_ = std::move(window);
    } else {
        window_ = std::make_unique<QMainWindow>();
        window_->setCentralWidget(new StartupFailureView(localizer_, std::get<AppStartup::Failure>(startup)));
        window_->resize(MainWindow::defaultSize);
        retitle();
        connect(&localizer_, &Localizer::choiceChanged, this, &QuillmoorApp::retitle);
    }
    // The window is the main window's host for its whole life, with a model or without.
    presenter_.registerMainWindow(*window_);
    presenter_.registerPresent([this] { presenter_.presentMainWindow([this] { window_->show(); }); });
}

QuillmoorApp::~QuillmoorApp() = default;

void QuillmoorApp::retitle() { window_->setWindowTitle(localizer_.qtext(L::app::name())); }

void QuillmoorApp::appeared() {
    log_->write(LogSink::Level::standard, "Main window appeared.");
    AppModel* model = model_.get();
    model->launch(
        [model] {
            // The setting is read when the launch runs this callback, not when launch is called.
            if (model->settings().autoScanOnLaunch) model->startScan();
        },
        [this] { emit launchEnded(); });
}

}  // namespace qm
