/*
 * Helpers that put a plan flow on the main window's sheet and picture the result. The flow is set
 * straight on the model through its test access, and the event loop then runs until the sheet is
 * visible. Pictures are taken only after layout and tables have settled at each size.
 */
#include "tests/app/ui/support/PlanSheetSupport.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/qt/AppModelTestAccess.h"
#include "support/qt/Screenshot.h"
#include "tests/app/ui/support/TableCatchUp.h"

namespace qm::testing {

MainWindow& mainWindowOf(ShellFixture& shell) { return static_cast<MainWindow&>(shell.app->window()); }

PlanSheet& showFlow(ShellFixture& shell, PlanFlow flow) {
    testAccess(shell.model()).setFlow(std::move(flow));
    MainWindow& window = mainWindowOf(shell);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.planSheet() != nullptr && window.planSheet()->isVisible(); }, 30'000));
    QTest::qWait(20);
    return *window.planSheet();
}

// Resizes the live window and leaves it at the minimum content size, so later steps run at that
// size.
void saveSheetScreenshot(ShellFixture& shell, const std::string& name) {
    MainWindow& window = mainWindowOf(shell);
    for (const QSize size : {MainWindow::defaultSize, MainWindow::minimumContentSize}) {
        window.resize(size);
        QTest::qWait(50);
        EXPECT_TRUE(waitForTablesToCatchUp(window)) << name;
        saveScreenshot(window.picture(), shell.language,
                       name + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

FreeSpaceSample freeSpaceOf(std::uint64_t available) {
    FreeSpaceSample sample{};
    sample.available = ByteCount{available};
    return sample;
}

}  // namespace qm::testing
