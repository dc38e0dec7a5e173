/*
 * Looks for texts that do not fit the space they get, using clippedTexts, which returns one line
 * for each cut text. The first test proves the check itself on widgets of known sizes; the others
 * apply it to the main window, the start-up failure and the help window, each shrunk to its
 * minimum size in both languages. Texts that arrive late have to be in place before the check, or
 * it would pass on a page that is still empty.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/help/HelpController.h"
#include "app/ui/help/HelpWindow.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "support/qt/ClippedTextCheck.h"
#include "tests/app/ui/support/ScreenFakes.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using testing::ShellFixture;

// Shrinks the window to its smallest and lets the layouts settle.
void shrink(QWidget& window) {
    // The minimum size is the hardest case the layouts promise to handle. The wait runs the event
    // loop so that they are applied before anything is measured.
    window.resize(window.minimumSize());
    QTest::qWait(50);
}

TEST(ClippedTextTest, FindsTextsCutByTheirFrameOrByAnAncestor) {
    QWidget window;
    window.resize(400, 300);
    auto* narrow = new QLabel("A label much wider than its frame", &window);
    narrow->setGeometry(0, 0, 40, 30);
    // This label has room to spare and must not be reported, which is why four problems are
    // expected from five texts.
    auto* fitting = new QLabel("Fits", &window);
    fitting->setGeometry(0, 40, 200, 30);
    auto* wrapping = new QLabel(QString("Words that wrap onto more lines than the frame holds. ").repeated(4), &window);
    wrapping->setWordWrap(true);
    wrapping->setGeometry(0, 80, 120, 20);
    auto* holder = new QWidget(&window);
    // The button gets its full size, but its 30 by 30 parent cuts it, so only a check that looks
    // at ancestors finds it.
    holder->setGeometry(0, 120, 30, 30);
    auto* inside = new QPushButton("Cut", holder);
    inside->setGeometry(0, 0, inside->sizeHint().width(), inside->sizeHint().height());
    // A dialog of the window is checked within its own frame, not the window's.
    auto* dialog = new QDialog(&window);
    // At x = 500 the dialog lies right of the 400 wide window. Measured against the window it
    // would count as wholly cut.
    dialog->setGeometry(500, 0, 300, 100);
    auto* message = new QLabel("A dialog's line", dialog);
    message->setGeometry(0, 60, 20, 30);
    window.show();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    const auto problems = testing::clippedTexts(window);
    ASSERT_EQ(problems.size(), 4U) << ::testing::PrintToString(problems);
    // The dialog's text comes last although it is checked first here: the window's own three texts
    // precede it.
    EXPECT_TRUE(problems[3].starts_with("QLabel \"A dialog's line\" needs")) << problems[3];
    EXPECT_TRUE(problems[0].starts_with("QLabel \"A label much wider")) << problems[0];
    EXPECT_TRUE(problems[1].starts_with("QLabel \"Words that wrap")) << problems[1];
    EXPECT_TRUE(problems[2].starts_with("QPushButton \"Cut\" is cut to 30x")) << problems[2];
}

TEST(ClippedTextTest, EveryScreenOfTheMainWindowFitsItsTextsAtTheMinimumSize) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        shrink(shell.app->window());
        for (const SidebarItem item : allSidebarItems) {
            shell.model().setSidebar(item);
            // A screen's checks of the disk answer a moment after it shows, and the layout then
            // follows their texts.
            testing::settle();
            const auto clipped = [&shell] { return testing::clippedTexts(shell.app->window()); };
            // A layout may cut a text for a moment while it follows new content, so the check is
            // repeated until it comes out empty. The message runs it once more to list what is
            // still cut.
            EXPECT_TRUE(QTest::qWaitFor([&clipped] { return clipped().empty(); }, 30'000))
                << language << ", screen " << static_cast<int>(item) << ": " << ::testing::PrintToString(clipped());
        }
    }
}

TEST(ClippedTextTest, TheStartUpFailureFitsItsTextsAtTheMinimumSize) {
    for (const std::string language : {"en", "ko"}) {
        auto localizer = testing::bundleLocalizer(language);
        auto log = std::make_shared<testing::RecordingLogSink>();
        // One failure has a fixed summary, the other gets its summary from an exception, so texts
        // of different lengths are measured.
        for (const AppStartup::Failure& failure :
             {AppStartup::Failure{L::app::noUserMessage(), "UserEnvironmentError.unknownUser"},
              AppStartup::Failure{AppStartup::dataFolderMessage(), AppStartup::errorSummary(std::make_exception_ptr(
                                                                       FileSystemError::accessDenied("/data")))}}) {
            QuillmoorApp app(failure, nullptr, *localizer, log);
            app.finishLaunching();
            ASSERT_TRUE(testing::waitUntilShown(app.window()));
            shrink(app.window());
            EXPECT_EQ(testing::clippedTexts(app.window()), std::vector<std::string>{}) << language;
        }
    }
}

TEST(ClippedTextTest, TheHelpWindowFitsItsTextsAtTheMinimumSize) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.app->openHelp();
        HelpWindow& help = *shell.app->helpWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        // The page is loaded after the window shows; until then there would be no help text to
        // measure.
        ASSERT_TRUE(QTest::qWaitFor([&help] { return !help.controller().isLoading(); }, 30'000));
        shrink(help);
        EXPECT_EQ(testing::clippedTexts(help), std::vector<std::string>{}) << language;
    }
}

}  // namespace
}  // namespace qm
