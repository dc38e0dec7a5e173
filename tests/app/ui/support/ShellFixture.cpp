/*
 * Builds the whole app on a fixture home with fake services, launches it and takes pictures of its
 * windows. The constructor stores the settings, assembles the services and hands them to the model
 * inside the app; showAndLaunch then starts it. Waiting is done by running the event loop, so
 * these helpers belong on the GUI thread.
 */
#include "tests/app/ui/support/ShellFixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/model/WorkerFlow.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/settings/SettingsStore.h"
#include "support/CheckoutPaths.h"
#include "support/qt/Screenshot.h"
#include "tests/app/ui/support/TableCatchUp.h"

namespace qm::testing {

std::unique_ptr<Localizer> bundleLocalizer(const std::string& language) {
    return std::make_unique<Localizer>(std::vector<std::string>{language}, QM_BUNDLE_RESOURCES_DIR, std::nullopt);
}

ShellFixture::ShellFixture(Options options) : localizer(bundleLocalizer(options.language)), language(options.language) {
    const std::string home = options.home.value_or(tree.folder("home").string());
    // Written before the services and the model are made, so the launch finds the choice already
    // stored.
    SettingsStore(home + "/Library/Application Support/Quillmoor", home).update([&](AppSettings& settings) {
        settings.autoScanOnLaunch = options.autoScanOnLaunch;
    });
    Dependencies services = AppServices::production(std::nullopt, fixtureOptions(home, *localizer, log));
    if (options.pluginCleaner) {
        services.plugins = options.pluginCleaner;
    } else {
        services.plugins = plugins;
    }
    services.brakeStore = brake;
    // Runs after the fakes are in place, so a test can replace any of them, and before the
    // services move into the model.
    if (options.adjust) options.adjust(services);
    app = std::make_unique<QuillmoorApp>(std::make_unique<AppModel>(std::move(services)), options.pluginCleaner,
                                         *localizer, log);
}

void ShellFixture::showAndLaunch() {
    // The spy must exist before the launch begins: the signal may come while the window is still
    // awaited. Hence the count is checked first, as wait() only notices a new emission.
    QSignalSpy ended(app.get(), &QuillmoorApp::launchEnded);
    app->finishLaunching();
    ASSERT_TRUE(waitUntilShown(app->window()));
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30'000));
}

ShellFixture::~ShellFixture() {
    // The app goes first, so the wait also covers work its destruction starts.
    app.reset();
    WorkerFlow::workers().waitForDone(30'000);
}

bool waitUntilShown(QWidget& window) {
    // The presenter shows the window from the event loop, after the request returned. A first
    // show lays out every screen, which on a loaded two-core machine may take seconds.
    constexpr int patience = 30'000;
    return QTest::qWaitFor([&window] { return window.isVisible(); }, patience) &&
           QTest::qWaitForWindowExposed(&window, patience);
}

long ShellFixture::linesSaying(const std::string& text) const {
    return std::count_if(log->lines.begin(), log->lines.end(),
                         [&text](const RecordingLogSink::Line& line) { return line.text == text; });
}

void saveScreenshots(QWidget& window, const std::string& language, const std::string& name,
                     const std::function<void()>& arrange) {
    for (const auto& [size, suffix] :
         {std::pair{QSize(1440, 900), "-1440x900"}, std::pair{QSize(1200, 680), "-1200x680"}}) {
        window.resize(size);
        QTest::qWait(50);
        // Runs after the resize has settled, since a new layout could undo a scroll position.
        if (arrange) {
            arrange();
            QTest::qWait(20);
        }
        EXPECT_TRUE(waitForTablesToCatchUp(window)) << name << suffix;
        saveScreenshot(window, language, name + suffix);
    }
}

}  // namespace qm::testing
