#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/AppStartup.h"
#include "app/model/GuiPasswordPrompt.h"
#include "app/model/Localizer.h"
#include "app/model/MainBundle.h"
#include "app/model/QtStandardTexts.h"
#include "app/model/SyslogSink.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/kit/DialogFolderChooser.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/plansheet/DialogPasswordPrompter.h"
#include "app/ui/shell/InstanceChannel.h"
#include "app/ui/shell/MainWindow.h"
#include "app/ui/shell/QuillmoorApp.h"
#include "app/ui/shell/QuitRequest.h"
#include "app/ui/shell/SessionBus.h"
#include "app/ui/shell/ShellOptions.h"
#include "app/ui/shell/TerminationSignal.h"

namespace {

// How long quitting waits for the workers to end once the scan was told to stop.
constexpr int workerJoinMilliseconds = 10'000;
// How long a screenshot run waits for the first scan.
constexpr int screenshotTimeoutMilliseconds = 300'000;

// "Quillmoor 1.0.0 (dev.norvale.Quillmoor)", from the bundle's Info.plist.
int printVersion() {
    const auto bundle = qm::MainBundle::main();
    if (!bundle) {
        std::fputs("Quillmoor: not started from its bundle (Quillmoor.app/Contents/MacOS)\n", stderr);
        return 1;
    }
    std::printf("Quillmoor %s (%s)\n", bundle->shortVersion().c_str(), bundle->identifier().c_str());
    return 0;
}

bool scanRunning(const qm::AppModel& model) {
    return model.scanState() == qm::AppModel::ScanState::scanning ||
           model.scanState() == qm::AppModel::ScanState::paused;
}

// True while the plan sheet is checking the items of a plan it is about to show.
bool planBeingChecked(const qm::AppModel& model) {
    return model.flow() && std::holds_alternative<qm::PlanFlow::Preparing>(model.flow()->value);
}

// Grabs what the window shows, its open sheet included, once the launch and the first scan have
// ended and a plan asked for (--page plan) has been checked, and quits with 0 (1 when the file
// cannot be written or the scan does not end in time).
void grabAfterFirstScan(qm::QuillmoorApp& shell, const QString& file) {
    auto save = [&shell, file] {
        // One more turn of the event loop, so the last results are laid out and painted.
        QTimer::singleShot(200, &shell, [&shell, file] {
            auto* window = qobject_cast<qm::MainWindow*>(&shell.window());
            const QPixmap picture = window != nullptr ? window->picture() : shell.window().grab();
            const bool saved = picture.save(file, "PNG");
            if (!saved) std::fprintf(stderr, "Quillmoor: cannot write %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    };
    QTimer::singleShot(screenshotTimeoutMilliseconds, &shell, [] {
        std::fputs("Quillmoor: the first scan did not end in time\n", stderr);
        QCoreApplication::exit(1);
    });
    qm::AppModel* model = shell.model();
    if (model == nullptr) {
        QTimer::singleShot(0, &shell, save);
        return;
    }
    auto grab = [model, save, started = std::make_shared<bool>(false)] {
        if (std::exchange(*started, true)) return;
        if (!planBeingChecked(*model)) return save();
        auto shown = std::make_shared<QMetaObject::Connection>();
        *shown = QObject::connect(model, &qm::AppModel::flowChanged, model, [model, save, shown] {
            if (planBeingChecked(*model)) return;
            QObject::disconnect(*shown);
            save();
        });
    };
    QObject::connect(&shell, &qm::QuillmoorApp::launchEnded, &shell, [model, grab] {
        if (!scanRunning(*model)) return grab();
        QObject::connect(model, &qm::AppModel::scanStateChanged, model, [model, grab] {
            if (!scanRunning(*model)) grab();
        });
    });
}

// Once the launch has ended and a scan has run, selects the recommended items and opens their
// plan, as "Review Deletion Plan" does; starts the scan when the settings did not.
void openPlanAfterFirstScan(qm::QuillmoorApp& shell) {
    qm::AppModel* model = shell.model();
    if (model == nullptr) return;
    auto openPlan = [model] {
        model->selectRecommended(std::nullopt);
        model->openPlanReview();
    };
    QObject::connect(&shell, &qm::QuillmoorApp::launchEnded, &shell, [model, openPlan] {
        if (!scanRunning(*model)) model->startScan();
        auto* once = new QObject(model);
        QObject::connect(model, &qm::AppModel::scanStateChanged, once, [model, openPlan, once] {
            if (scanRunning(*model)) return;
            once->deleteLater();
            openPlan();
        });
    });
}

// Writes how long the window took to be on screen, then quits.
void quitWhenExposed(qm::QuillmoorApp& shell, const QElapsedTimer& sinceStart) {
    auto* poll = new QTimer(&shell);
    QObject::connect(poll, &QTimer::timeout, &shell, [&shell, poll, sinceStart] {
        const QWindow* handle = shell.window().windowHandle();
        if (handle == nullptr || !handle->isExposed()) return;
        poll->stop();
        std::fprintf(stderr, "Quillmoor: main window exposed after %lld ms\n",
                     static_cast<long long>(sinceStart.elapsed()));
        QCoreApplication::exit(0);
    });
    poll->start(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return printVersion();
    qm::SessionBus::neverAutolaunch();
    QApplication application(argc, argv);
    qm::ShellOptions options;
    try {
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        std::vector<std::string> plain;
        for (const QString& argument : arguments) plain.push_back(argument.toStdString());
        options = qm::ShellOptions::parse(plain);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "Quillmoor: %s\n", error.what());
        return 2;
    }
    if (options.version) return printVersion();

    // A run that grabs or times the window is a tool's run: it never hands over to an open app.
    std::unique_ptr<qm::InstanceChannel> channel;
    const bool toolRun = options.screenshot || options.quitWhenShown;
    const QString channelName = qm::InstanceChannel::nameFor(options.home.value_or(QDir::homePath().toStdString()));
    if (!toolRun && qm::InstanceChannel::askRunningToShow(channelName)) return 0;

    qm::QtStandardTexts qtTexts(qm::Localizer::shared());
    qm::Theme::applyTo(application);
    const auto bundle = qm::MainBundle::main();
    auto log = std::make_shared<qm::SyslogSink>(qm::AppServices::logSubsystem(bundle), "launch");
    qm::AppServices::Options serviceOptions;
    serviceOptions.home = options.home;
    serviceOptions.log = log;
    serviceOptions.passwordPrompt =
        qm::GuiPasswordPrompt::make(std::make_shared<qm::DialogPasswordPrompter>(qm::Localizer::shared()));
    std::shared_ptr<qm::PluginCleanerModel> pluginCleaner;
    qm::AppStartup::Outcome startup = qm::AppStartup::make(
        [&] {
            qm::Dependencies services = qm::AppServices::production(bundle, serviceOptions);
            services.folderChooser = std::make_shared<qm::DialogFolderChooser>();
            pluginCleaner = std::make_shared<qm::PluginCleanerModel>();
            services.plugins = pluginCleaner;
            return services;
        },
        *log);

    qm::QuillmoorApp shell(std::move(startup), std::move(pluginCleaner), qm::Localizer::shared(), log);
    if (options.page && shell.model()) shell.model()->setSidebar(*options.page);
    if (!toolRun) {
        try {
            channel =
                std::make_unique<qm::InstanceChannel>(channelName, [&shell] { shell.presenter().handleReopen(); });
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "Quillmoor: a later start cannot reach this one: %s\n", error.what());
        }
    }
    // A signal asks to quit as closing the main window during a run does; an open sheet never takes it.
    qm::TerminationSignal termination;
    QObject::connect(&termination, &qm::TerminationSignal::received, &shell.quitRequest(), &qm::QuitRequest::request);
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&shell] { shell.windDown(workerJoinMilliseconds); });
    if (options.openPlan) openPlanAfterFirstScan(shell);
    if (options.screenshot) grabAfterFirstScan(shell, QString::fromStdString(*options.screenshot));
    if (options.quitWhenShown) quitWhenExposed(shell, sinceStart);

    QTimer::singleShot(0, &shell, [&shell] { shell.finishLaunching(); });
    return application.exec();
}
