/*
 * Saves pictures of the protection and scope screens in English and Korean, in states a plain
 * launch does not reach: an unreadable store, several helper answers, a scan with a failed
 * provider and disk checks still under way. The tests bring the model into a state through its own
 * calls, test access or replaced services, wait until it has settled, and then save the whole
 * window or scroll to one card. The pictures are for a person to judge; apart from the uninstall
 * question, whose texts and keyboard access are checked, the assertions mostly guard the steps on
 * the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/model/PathPresence.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/settings/AccessCard.h"
#include "app/ui/settings/AlwaysKeepCard.h"
#include "app/ui/settings/CoverageCard.h"
#include "app/ui/settings/HelperCard.h"
#include "app/ui/settings/ProtectionProfileCard.h"
#include "app/ui/settings/ProtectionScreen.h"
#include "app/ui/settings/ScopeScreen.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/ui/support/ScreenFakes.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using testing::ShellFixture;

// Replaces a store's file with one that cannot be read and has the model read it again.
void damage(const std::string& file, const std::function<void(AppModel::Done)>& reread) {
    // The store may not have written anything yet, so its folder is made first.
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::trunc) << "{ damaged";
    bool done = false;
    reread([&done] { done = true; });
    // A failed wait returns from this helper alone; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30'000));
}

// The window at both sizes, the screen scrolled at each so that the part starts near its top.
void saveScrolledTo(QWidget& window, SettingsPage& screen, QWidget& part, const std::string& language,
                    const std::string& name) {
    for (const QSize size : {QSize(1440, 900), QSize(1200, 680)}) {
        window.resize(size);
        // The card's position depends on the layout at the new width, so the resize has to be
        // worked off before y() is read.
        QTest::qWait(50);
        // Leaves 20 pixels above the part: at y 400 the bar goes to 380. The bar clamps the value
        // to its range, so a part close to the end of the page sits lower in the picture.
        screen.verticalScrollBar()->setValue(part.y() - 20);
        QTest::qWait(20);
        testing::saveScreenshot(window, language,
                                name + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

// Takes the always-keep card first with one readable entry and then with its store damaged. The
// entry has to be in before the damage, as the same shell serves both.
TEST(ScreenScreenshotTest, ProtectionInItsStates) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        fs::create_directories(model.user().homeDirectory + "/Music/Sample Packs");
        bool added = false;
        model.addAlwaysKeep(model.user().homeDirectory + "/Music/Sample Packs", "Kits I bought",
                            [&added] { added = true; });
        ASSERT_TRUE(QTest::qWaitFor([&added] { return added; }, 30'000));
        // Clears any alert the step before may have raised, so that none lies over the screen in
        // the picture.
        model.setAlert(std::nullopt);
        model.setSidebar(SidebarItem::protection);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<ProtectionScreen&>(window.currentScreen());
        screen.profileCard().groupDisclosure(ProtectionCategory::musicProduction)->click();
        testing::saveScreenshots(window, language, "protection-readable");
        // A second click on the same disclosure undoes the first, so the open group does not push
        // the next card down.
        screen.profileCard().groupDisclosure(ProtectionCategory::musicProduction)->click();
        saveScrolledTo(window, screen, screen.alwaysKeepCard(), language, "protection-always-keep");

        // The callback that damage passes in goes straight to the model, which calls it once the
        // file has been read again.
        damage(model.exclusionStore()->fileURL(), [&](auto done) { model.retryAlwaysKeep(done); });
        model.setAlert(std::nullopt);
        saveScrolledTo(window, screen, screen.alwaysKeepCard(), language, "protection-unreadable");
    }
}

// Goes through the helper's states, then the damaged settings, then a scan. The order matters: the
// settings are reset before the scan, so it does not start from the unreadable file.
TEST(ScreenScreenshotTest, ScopeInItsStates) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        model.setSidebar(SidebarItem::scope);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<ScopeScreen&>(window.currentScreen());
        testing::settle();
        // The status is put into the model directly, so the picture does not depend on a helper
        // being installed on the machine.
        testAccess(model).setHelperStatus(L::helper::statusNotInstalled());
        testing::saveScreenshots(window, language, "scope-readable");

        testAccess(model).setHelperStatus(L::helper::statusAwaitingApproval());
        model.setHelperTestResult(L::model::helperTestNotInstalled());
        saveScrolledTo(window, screen, screen.helperCard(), language, "scope-helper-waiting");
        testAccess(model).setHelperStatus(L::helper::statusApproved());
        model.setHelperTestResult(L::model::helperTestAnswered("3"));
        testing::saveScreenshots(window, language, "scope-helper-approved");
        model.setHelperTestResult(L::model::helperTestNoAnswer(L::helper::errorNoAnswer("30")));
        saveScrolledTo(window, screen, screen.helperCard(), language, "scope-helper-no-answer");
        screen.helperCard().uninstallButton().click();
        // The question is fetched right after the click, which works because the click returns
        // while the dialog is still open.
        QMessageBox* uninstall = screen.uninstallConfirmation();
        ASSERT_NE(uninstall, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(uninstall));
        testing::saveScreenshot(*uninstall, language, "scope-helper-uninstall-confirm");
        EXPECT_EQ(testing::clippedTexts(*uninstall), std::vector<std::string>{}) << language;
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*uninstall), std::vector<std::string>{}) << language;
        // Turned down, so nothing is uninstalled and the dialog is gone before the next pictures.
        uninstall->reject();

        damage(model.settingsStore()->fileURL(), [&](auto done) { model.retrySettings(done); });
        model.setAlert(std::nullopt);
        // The last scrolled picture left the page at the helper card, so it goes back to the top.
        screen.verticalScrollBar()->setValue(0);
        testing::saveScreenshots(window, language, "scope-unreadable");

        bool reset = false;
        model.resetSettings([&reset] { reset = true; });
        ASSERT_TRUE(QTest::qWaitFor([&reset] { return reset; }, 30'000));
        model.setAlert(std::nullopt);
        model.startScan();
        // Any state other than scanning ends the wait, so a scan that failed would pass here too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.scanState() != AppModel::ScanState::scanning; }, 60'000));
        // The failure is entered by hand after the scan, so the coverage card shows one whatever
        // runs on the machine.
        model.updateResults(
            [](ScanResults& results) { results.failed[ProviderID("docker")] = "Docker is not running."; });
        testing::settle();
        saveScrolledTo(window, screen, screen.coverageCard(), language, "scope-after-scan");
        screen.verticalScrollBar()->setValue(screen.verticalScrollBar()->maximum());
        testing::saveScreenshots(window, language, "scope-after-scan-end");
    }
}

// Holds the disk checks at a gate to picture the screens while they wait, then lets them go to
// picture the answer.
TEST(ScreenScreenshotTest, DiskChecksWhileTheyRunAndOnceAnswered) {
    for (const std::string language : {"en", "ko"}) {
        // Declared before the shell, so it is destroyed after it: the services below keep a
        // reference to the gate.
        testing::HeldCalls slowDisk;
        ShellFixture shell({.language = language, .adjust = [&slowDisk](Dependencies& services) {
                                // The original probe is copied before the member is replaced; the
                                // new one passes the gate and then calls that copy, not itself.
                                const auto probe = services.probeAccess;
                                services.probeAccess = [probe, &slowDisk] {
                                    slowDisk.pass();
                                    return probe();
                                };
                                services.pathIsAbsent = [&slowDisk](const std::string& path) {
                                    slowDisk.pass();
                                    return PathPresence::isAbsent(path);
                                };
                            }});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        const std::string home = model.user().homeDirectory;
        fs::create_directories(home + "/Music/Sample Packs");
        model.setSidebar(SidebarItem::protection);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& protection = static_cast<ProtectionScreen&>(window.currentScreen());
        bool added = false;
        model.addAlwaysKeep(home + "/Music/Sample Packs", "Kits I bought", [&added] { added = true; });
        ASSERT_TRUE(QTest::qWaitFor([&added] { return added; }, 30'000));
        testing::settle();
        // The gate closes after the first folder has been added and settled, so that entry's check
        // is not the one meant to wait.
        slowDisk.hold();
        // Without this reset the next wait would pass at once on the first call's result.
        added = false;
        // This folder is never created, unlike the first, so the released check finds it absent
        // and the two entries differ. The add itself is expected to finish while the check is
        // still held.
        model.addAlwaysKeep(home + "/Music/Old Stems", std::nullopt, [&added] { added = true; });
        ASSERT_TRUE(QTest::qWaitFor([&added] { return added; }, 30'000));
        // Makes sure a check has reached the gate, so the picture shows one really under way.
        ASSERT_TRUE(slowDisk.awaitArrivals(1));
        model.setAlert(std::nullopt);
        saveScrolledTo(window, protection, protection.alwaysKeepCard(), language, "protection-always-keep-checking");
        slowDisk.releaseAll();
        testing::settle();
        saveScrolledTo(window, protection, protection.alwaysKeepCard(), language, "protection-always-keep-answered");

        slowDisk.hold();
        model.setSidebar(SidebarItem::scope);
        auto& scope = static_cast<ScopeScreen&>(window.currentScreen());
        ASSERT_TRUE(slowDisk.awaitArrivals(2));
        saveScrolledTo(window, scope, scope.accessCard(), language, "scope-access-checking");
        // The held calls are let go before the shell is torn down at the end of the round, so none
        // is left waiting at the gate.
        slowDisk.releaseAll();
        testing::settle();
    }
}

}  // namespace
}  // namespace qm
