#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "app/model/AppModel.h"
#include "app/ui/shell/QuillmoorApp.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm::testing {

// The app as the entry makes it, on a fixture home (or a given one) in English or Korean, with
// a Plugin Cleaner the test controls. The stored settings say whether launch starts a scan.
struct ShellFixture {
    struct Options {
        std::string language = "en";
        bool autoScanOnLaunch = false;
        // None: an empty home in the fixture tree.
        std::optional<std::string> home = std::nullopt;
        // A real Plugin Cleaner in place of the fake one.
        std::shared_ptr<PluginCleanerModel> pluginCleaner = nullptr;
        // Changes to the services before the model is made (the authenticator, the plug-in
        // locations...).
        std::function<void(Dependencies&)> adjust = {};
    };

    explicit ShellFixture(Options options);
    ShellFixture() : ShellFixture(Options{}) {}
    // Saves (settings, the language) write into the home on workers that outlive the app; the
    // fixture goes only once they are done.
    ~ShellFixture();
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    FixtureTree tree;
    std::unique_ptr<Localizer> localizer;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::shared_ptr<FakePluginCleaner> plugins = std::make_shared<FakePluginCleaner>();
    // No brake in force until a test sets one.
    std::shared_ptr<FakeBrakeStore> brake = std::make_shared<FakeBrakeStore>();
    std::unique_ptr<QuillmoorApp> app;

    AppModel& model() const { return *app->model(); }
    // Serves the launch request and waits until the window is on screen and the launch ended.
    void showAndLaunch();
    long linesSaying(const std::string& text) const;
    std::string language;
};

// Waits until the presenter has shown the window and it is on screen.
bool waitUntilShown(QWidget& window);

// The window at the default size and at the main window's minimum, as "<name>-1440x900" and
// "<name>-1200x680"; `arrange` runs at each size before its picture (to scroll to the end, say).
void saveScreenshots(QWidget& window, const std::string& language, const std::string& name,
                     const std::function<void()>& arrange = {});

// A localizer that speaks the language from the string tables the bundle ships.
std::unique_ptr<Localizer> bundleLocalizer(const std::string& language);

}  // namespace qm::testing
