/*
 * Builds a home folder with the project's own script, lets the app scan it at launch in each
 * language, and checks which sources reported candidates.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <QTest>

#include "support/CheckoutPaths.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

// The validation home that scripts/run --fixture-home makes, scanned as the app's first scan.
TEST(FixtureHomeScanTest, TheFirstScanOfTheValidationHomeFindsItsSources) {
    testing::FixtureTree tree;
    const std::string home = tree.path("validation-home").string();
    // The single quotes keep a path with spaces in one argument. The script's normal output is
    // dropped, while its errors still reach the test's output.
    const std::string command = std::string("bash '") + QM_FIXTURE_HOME_SCRIPT + "' '" + home + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language, .autoScanOnLaunch = true, .home = home});
        shell.showAndLaunch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shell.model().scanState() == AppModel::ScanState::finished; }, 120'000));
        std::set<std::string> sources;
        for (const auto& [id, candidate] : shell.model().results().candidates)
            sources.insert(candidate.providerID.rawValue);
        // The six sources must be among those found; further ones do not fail the test.
        for (const char* source :
             {"browserCaches", "developmentCaches", "deviceBackups", "installers", "projectEnvironments", "trash"}) {
            EXPECT_TRUE(sources.contains(source)) << source << " among " << ::testing::PrintToString(sources);
        }
        testing::saveScreenshots(shell.app->window(), language, "main-after-fixture-scan");
    }
}

}  // namespace
}  // namespace qm
