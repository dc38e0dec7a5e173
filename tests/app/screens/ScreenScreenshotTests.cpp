/*
 * Takes pictures of the protection and scope screens in English and Korean, walking one shell per
 * language through a series of states. The model is set by hand or by damaging a store's file, and
 * then the window is saved, so a picture builds on the state the earlier steps left. The order of
 * the steps therefore matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/screens/AlwaysKeepCard.h"
#include "app/screens/CoverageCard.h"
#include "app/screens/HelperCard.h"
#include "app/screens/ProtectionProfileCard.h"
#include "app/screens/ProtectionScreen.h"
#include "app/screens/ScopeScreen.h"
#include "app/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/qt/Screenshot.h"
#include "tests/app/screens/ScreenFakes.h"
#include "tests/app/shell/ShellFixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using testing::ShellFixture;

// Replaces a store's file with one that cannot be read and has the model read it again.
void damage(const std::string& file, const std::function<void(AppModel::Done)>& reread) {
    // The store may not have saved anything yet, so its folder may be missing.
    fs::create_directories(fs::path(file).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the model reads it.
    std::ofstream(file, std::ios::trunc) << "{ damaged";
    bool done = false;
    reread([&done] { done = true; });
    // On a timeout ASSERT leaves just this helper; the failure is recorded and the calling test
    // goes on.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 10'000));
}

// The window at both sizes, the screen scrolled at each so that the part starts near its top.
void saveScrolledTo(QWidget& window, SettingsPage& screen, QWidget& part, const std::string& language,
                    const std::string& name) {
    for (const QSize size : {QSize(1440, 900), QSize(1200, 680)}) {
        window.resize(size);
        QTest::qWait(50);
        // Read again after each resize, because the layout may move the part. One at y 600 scrolls
        // to 580; one at y 12 asks for -8, which the scroll bar raises to its minimum.
        screen.verticalScrollBar()->setValue(part.y() - 20);
        QTest::qWait(20);
        testing::saveScreenshot(window, language,
                                name + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

TEST(ScreenScreenshotTest, ProtectionInItsStates) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        fs::create_directories(model.user().homeDirectory + "/Music/Sample Packs");
        bool added = false;
        model.addAlwaysKeep(model.user().homeDirectory + "/Music/Sample Packs", "Kits I bought",
                            [&added] { added = true; });
        ASSERT_TRUE(QTest::qWaitFor([&added] { return added; }, 10'000));
        // An alert left by the steps above could show in the pictures.
        model.setAlert(std::nullopt);
        model.setSidebar(SidebarItem::protection);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<ProtectionScreen&>(window.currentScreen());
        screen.profileCard().groupDisclosure(ProtectionCategory::musicProduction)->click();
        testing::saveScreenshots(window, language, "protection-readable");
        // A second click undoes the first, so the next pictures show the group as it began.
        screen.profileCard().groupDisclosure(ProtectionCategory::musicProduction)->click();
        saveScrolledTo(window, screen, screen.alwaysKeepCard(), language, "protection-always-keep");

        damage(model.exclusionStore()->fileURL(), [&](auto done) { model.retryAlwaysKeep(done); });
        model.setAlert(std::nullopt);
        saveScrolledTo(window, screen, screen.alwaysKeepCard(), language, "protection-unreadable");
    }
}

TEST(ScreenScreenshotTest, ScopeInItsStates) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        model.setSidebar(SidebarItem::scope);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<ScopeScreen&>(window.currentScreen());
        // Lets started work answer first; a late answer could replace the status set by hand
        // below.
        testing::settle();
        model.setHelperStatus(L::helper::statusNotInstalled());
        testing::saveScreenshots(window, language, "scope-readable");

        model.setHelperStatus(L::helper::statusAwaitingApproval());
        model.setHelperTestResult(L::model::helperTestNotInstalled());
        saveScrolledTo(window, screen, screen.helperCard(), language, "scope-helper-waiting");
        model.setHelperStatus(L::helper::statusApproved());
        model.setHelperTestResult(L::model::helperTestAnswered("3"));
        testing::saveScreenshots(window, language, "scope-helper-approved");

        damage(model.settingsStore()->fileURL(), [&](auto done) { model.retrySettings(done); });
        model.setAlert(std::nullopt);
        // saveScrolledTo left the screen scrolled towards the helper card.
        screen.verticalScrollBar()->setValue(0);
        testing::saveScreenshots(window, language, "scope-unreadable");

        bool reset = false;
        // Puts readable settings back before the scan, after the damage done above.
        model.resetSettings([&reset] { reset = true; });
        ASSERT_TRUE(QTest::qWaitFor([&reset] { return reset; }, 10'000));
        model.setAlert(std::nullopt);
        model.startScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.scanState() != AppModel::ScanState::scanning; }, 60'000));
        // Put in by hand once the scan has ended, so that there is a failure to show on whatever
        // machine runs the test.
        model.updateResults(
            [](ScanResults& results) { results.failed[ProviderID("docker")] = "Docker is not running."; });
        testing::settle();
        saveScrolledTo(window, screen, screen.coverageCard(), language, "scope-after-scan");
        screen.verticalScrollBar()->setValue(screen.verticalScrollBar()->maximum());
        testing::saveScreenshots(window, language, "scope-after-scan-end");
    }
}

}  // namespace
}  // namespace qm
