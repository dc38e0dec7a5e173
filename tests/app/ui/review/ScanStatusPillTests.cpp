/*
 * Checks the pill that reports a scan and offers to pause, resume or cancel it. The first test
 * sets scan states by hand on a model and reads the pill, which is never shown. The second runs a
 * real scan over a generated home and steers it with clicks on the pill, each step waiting for the
 * text that confirms the one before. The last saves pictures of the review in the main states.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <QProgressBar>
#include <QTest>

#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/EmptyResults.h"
#include "app/ui/review/ReviewScreen.h"
#include "app/ui/review/ScanStatusPill.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/CheckoutPaths.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/GuiStallDetector.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using State = AppModel::ScanState;

// Which of Pause, Resume and Cancel the pill offers.
std::vector<bool> offered(ScanStatusPill& pill) {
    // Asks isHidden() and not isVisible(): the first test never shows its pill, so isVisible()
    // would be false for every button, while isHidden() tells which were hidden on purpose. The
    // order is Pause, Resume, Cancel, so a running scan gives true, false, true.
    return {!pill.pauseButton().isHidden(), !pill.resumeButton().isHidden(), !pill.cancelButton().isHidden()};
}

TEST(ScanStatusPillTest, EachScanStateHasItsSymbolTextAndButtons) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    ScanStatusPill pill(model);
    EXPECT_EQ(pill.symbol().symbol(), "internaldrive");
    EXPECT_EQ(pill.text(), "Not scanned yet");
    EXPECT_TRUE(pill.progress().isHidden());
    EXPECT_EQ(offered(pill), (std::vector<bool>{false, false, false}));

    // No source enabled: the bar still has a total, the text counts none.
    testAccess(model).setScanState(State::scanning);
    EXPECT_EQ(pill.symbol().symbol(), "circle.dotted");
    EXPECT_EQ(pill.text(), "Scanning… 0 of 0 sources · 0 items");
    // QProgressBar shows a busy animation when minimum and maximum are both 0, so a total of no
    // sources is given to the bar as 1.
    EXPECT_EQ(pill.progress().maximum(), 1);
    EXPECT_EQ(offered(pill), (std::vector<bool>{true, false, true}));

    testAccess(model).setEnabledProviderCount(15);
    testing::addToResults(model, {{.name = "a"}, {.name = "b"}});
    // Three sources are done, which gives "3 of 15" and a bar value of 3. Two are running but the
    // text names one, Development caches, although docker is listed first here.
    model.updateResults([](ScanResults& results) {
        results.completed = {"trash", "installers", "deviceBackups"};
        results.running = {"docker", "developmentCaches"};
    });
    EXPECT_EQ(pill.text(), "Scanning Development caches… 3 of 15 sources · 2 items");
    EXPECT_EQ(pill.progress().maximum(), 15);
    EXPECT_EQ(pill.progress().value(), 3);

    testAccess(model).setScanState(State::paused);
    EXPECT_EQ(pill.symbol().symbol(), "pause.fill");
    // Pausing changes the first word and the symbol; the source and both counts stay as they were.
    EXPECT_EQ(pill.text(), "Paused Development caches… 3 of 15 sources · 2 items");
    EXPECT_EQ(offered(pill), (std::vector<bool>{false, true, true}));

    testAccess(model).setScanState(State::finished);
    EXPECT_EQ(pill.symbol().symbol(), "checkmark.circle");
    EXPECT_EQ(pill.symbol().colour(), Theme::success());
    EXPECT_EQ(pill.text(), "Scan complete · 2 items");
    EXPECT_TRUE(pill.progress().isHidden());
    EXPECT_EQ(offered(pill), (std::vector<bool>{false, false, false}));

    // Cancelling keeps what was found, so the item count is still 2 beside the warning that
    // results are partial.
    testAccess(model).setScanState(State::cancelled);
    EXPECT_EQ(pill.symbol().symbol(), "exclamationmark.triangle");
    EXPECT_EQ(pill.symbol().colour(), Theme::warning());
    EXPECT_EQ(pill.text(), "Scan cancelled — partial results · 2 items");
}

// The validation home with its development caches grown to tens of thousands of files, so that
// a scan lasts long enough to be paused, resumed and cancelled by hand.
std::string makeGrownHome(testing::FixtureTree& tree) {
    const std::string home = tree.path("grown-home").string();
    // The single quotes keep each path one word for the shell even if it holds spaces. Only the
    // script's normal output is dropped; its errors still reach the test log.
    const std::string command = std::string("bash '") + QM_FIXTURE_HOME_SCRIPT + "' '" + home + "' >/dev/null";
    // Throwing fails the test here, where otherwise it would go on to scan a home that was never
    // made.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the fixture home script failed");
    for (int folder = 0; folder < 40; ++folder) {
        const auto path = tree.folder("grown-home/Library/Caches/go-build/g" + std::to_string(folder));
        // Makes 40 × 1000 = 40,000 files of one byte. Each stream is a temporary that closes at
        // the end of its statement, so one file is open at a time.
        for (int file = 0; file < 1000; ++file) std::ofstream(path / std::to_string(file)).put('x');
    }
    return home;
}

TEST(ScanStatusPillTest, ARealScanIsPausedResumedAndCancelledFromThePill) {
    testing::FixtureTree tree;
    const std::string home = makeGrownHome(tree);
    testing::ShellFixture shell({.home = home});
    shell.showAndLaunch();
    auto& window = static_cast<MainWindow&>(shell.app->window());
    ScanStatusPill& pill = window.scanPill();
    auto* screen = dynamic_cast<ReviewScreen*>(&window.currentScreen());
    ASSERT_NE(screen, nullptr);
    const auto pillSays = [&pill](const char* start) {
        // Compares only the start, because the counts after it change as the scan goes on. The
        // long limit allows for slow machines; the wait ends as soon as the text matches.
        return QTest::qWaitFor([&] { return pill.text().startsWith(QString::fromUtf8(start)); }, 120'000);
    };
    // Created before the first click and read at the end, so it covers the start, pause, resume
    // and cancel of the scan.
    testing::GuiStallDetector stalls;

    QTest::mouseClick(&screen->emptyResults().scanNowButton(), Qt::LeftButton);
    ASSERT_TRUE(pillSays("Scanning"));
    QTest::mouseClick(&pill.pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(pillSays("Paused"));
    EXPECT_EQ(pill.symbol().symbol(), "pause.fill");
    EXPECT_EQ(offered(pill), (std::vector<bool>{false, true, true}));
    // Batches sent before the pause may still arrive; after them nothing does.
    std::size_t found = shell.model().results().candidates.size();
    // Ends once two counts 300 ms apart agree. If 40 are found at first and then 55, found becomes
    // 55; the next look still sees 55 and the loop stops.
    for (QTest::qWait(300); shell.model().results().candidates.size() != found; QTest::qWait(300)) {
        found = shell.model().results().candidates.size();
    }
    // A further half second with no change separates a scan that is really paused from a short
    // lull between batches.
    QTest::qWait(500);
    EXPECT_EQ(shell.model().results().candidates.size(), found) << "a paused scan finds nothing";
    // The plural follows the count: 1 gives "1 item", while 0 or 2 give "0 items" and "2 items".
    EXPECT_TRUE(pill.text().endsWith(QString(" · %1 item%2").arg(found).arg(found == 1 ? "" : "s")));

    QTest::mouseClick(&pill.resumeButton(), Qt::LeftButton);
    ASSERT_TRUE(pillSays("Scanning"));
    EXPECT_EQ(offered(pill), (std::vector<bool>{true, false, true}));
    // Cancel comes soon after the resume, while the grown home still leaves the scan work to do; a
    // scan that had finished would offer no Cancel.
    QTest::mouseClick(&pill.cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(pillSays("Scan cancelled — partial results · "));
    EXPECT_EQ(shell.model().scanState(), State::cancelled);
    EXPECT_EQ(offered(pill), (std::vector<bool>{false, false, false}));
    EXPECT_LE(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
}

// Steps one model through the states in the order a person meets them and saves pictures of each
// in both languages, with no expectation on their content.
TEST(ScanStatusPillTest, ScreenshotsOfTheReviewBeforeDuringAndUnderABrake) {
    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        QWidget& window = shell.app->window();
        testing::saveScreenshots(window, language, "review-no-results");

        testAccess(model).setEnabledProviderCount(15);
        testAccess(model).setScanState(State::scanning);
        testing::addToResults(model, {{.name = "Chrome cache", .bytes = 120'000'000, .recommended = true},
                                      {.name = "node_modules", .source = "projectEnvironments", .bytes = 80'000'000}});
        model.updateResults([](ScanResults& results) {
            results.completed = {"browserCaches", "projectEnvironments", "trash"};
            results.running = {"developmentCaches"};
        });
        model.setExpansion(GroupExpansion{true, {}});
        testing::saveScreenshots(window, language, "review-scan-running");
        testAccess(model).setScanState(State::paused);
        testing::saveScreenshots(window, language, "review-scan-paused");

        testAccess(model).setScanState(State::finished);
        // The scan is finished first, so the picture shows the brake's banner over complete
        // results and not over a paused scan.
        shell.brake->setBrake(CleanupBrake{L::cleanupBrake::wholeReason(), {}});
        testing::saveScreenshots(window, language, "review-whole-version-brake");
    }
}

}  // namespace
}  // namespace qm
