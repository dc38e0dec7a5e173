/*
 * Brings a plan sheet up in a shell and takes its picture. showFlow sets the flow on the model and
 * waits until the window has a visible sheet; saveSheetScreenshot composes window and sheet by
 * hand.
 */
#include "tests/app/screens/PlanSheetSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "support/qt/Screenshot.h"

namespace qm::testing {

MainWindow& mainWindowOf(ShellFixture& shell) { return static_cast<MainWindow&>(shell.app->window()); }

PlanSheet& showFlow(ShellFixture& shell, PlanFlow flow) {
    shell.model().setFlow(std::move(flow));
    MainWindow& window = mainWindowOf(shell);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.planSheet() != nullptr && window.planSheet()->isVisible(); }));
    QTest::qWait(20);
    return *window.planSheet();
}

void saveSheetScreenshot(ShellFixture& shell, const std::string& name) {
    MainWindow& window = mainWindowOf(shell);
    window.resize(1440, 900);
    QTest::qWait(50);
    QPixmap picture = window.grab();
    if (PlanSheet* sheet = window.planSheet()) {
        QPainter painter(&picture);
        // The window dims behind a sheet.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
        const QPixmap face = sheet->grab();
        // Centred across and 40 from the top: in a picture 1440 wide, a sheet 640 wide starts at
        // (1440 - 640) / 2 = 400.
        painter.drawPixmap((picture.width() - face.width()) / 2, 40, face);
    }
    saveScreenshot(picture, shell.language, name + "-1440x900");
}

FreeSpaceSample freeSpaceOf(std::uint64_t available) {
    // Value-initialised, so the fields not set here hold no garbage.
    FreeSpaceSample sample{};
    sample.available = ByteCount{available};
    return sample;
}

}  // namespace qm::testing
