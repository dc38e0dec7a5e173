/*
 * Exercises the language screen inside the whole main window. A click on an option changes the
 * localizer's choice at once, and the texts and footnotes follow before the click returns; saving
 * the choice happens apart from that and can fail later with an alert. Some tests set the choice
 * on the localizer directly, which has to update the screen just as a click does. To find texts
 * that a switch leaves behind, one test compares the switched window with a second one that was
 * Korean from the start.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include "app/model/LanguageFile.h"
#include "app/ui/settings/LanguageScreen.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using testing::ShellFixture;

LanguageScreen& openLanguageScreen(ShellFixture& shell) {
    // The sidebar change has to replace the current screen before it returns, because the
    // unchecked cast on the next line relies on the language screen being there.
    shell.model().setSidebar(SidebarItem::language);
    return static_cast<LanguageScreen&>(static_cast<MainWindow&>(shell.app->window()).currentScreen());
}

// Every text the window shows right now, in widget order: titles, labels, buttons with their
// tips, and the sidebar's lines.
std::vector<QString> visibleTexts(QWidget& window) {
    std::vector<QString> texts{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisible() is also false when a parent is hidden, so screens that are not in front add
        // nothing. The window itself must be on show, or the title would be the only entry.
        if (!widget->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts.push_back(button->text());
            // Empty texts and tips are kept too. They hold their place in the list, so two windows
            // with the same widgets can be compared entry by entry.
            texts.push_back(button->toolTip());
        }
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row) {
                texts.push_back(list->item(row)->text());
                texts.push_back(list->item(row)->toolTip());
            }
        }
    }
    return texts;
}

TEST(LanguageScreenTest, AutomaticNamesTheNativeLanguageAndAChosenOneExplainsItself) {
    {
        // The native language is Korean and the choice is still automatic, so the label names
        // Korean in Korean.
        ShellFixture shell({.language = "ko"});
        shell.showAndLaunch();
        LanguageScreen& screen = openLanguageScreen(shell);
        EXPECT_TRUE(screen.option(LanguageChoice::automatic).isChecked());
        EXPECT_TRUE(screen.currentLabel().isVisible());
        EXPECT_FALSE(screen.manualFootnote().isVisible());
        EXPECT_EQ(screen.currentLabel().text(),
                  shell.localizer->qtext(L::settings::languageAutomaticCurrent(L::settings::languageOptionKorean())));
        // A manual choice hides this label, but its text is still translated; the check reads the
        // text alone and does not ask whether it can be seen.
        shell.localizer->setChoice(LanguageChoice::english);
        EXPECT_EQ(screen.currentLabel().text(), "Now: 한국어") << "English shows the native language by its own name";
    }
    ShellFixture shell;
    shell.showAndLaunch();
    LanguageScreen& screen = openLanguageScreen(shell);
    EXPECT_EQ(screen.currentLabel().text(), "Now: English");
    EXPECT_EQ(screen.appliesNowLabel().text(),
              "The new language applies at once. Scan results, your selection and an open plan stay as they are.");

    // click() runs the handlers before it returns, so the choice and the swapped footnotes can be
    // checked without a wait.
    screen.option(LanguageChoice::english).click();
    EXPECT_EQ(shell.localizer->choice(), LanguageChoice::english);
    EXPECT_TRUE(screen.manualFootnote().isVisible());
    EXPECT_FALSE(screen.currentLabel().isVisible());
    EXPECT_FALSE(screen.automaticFootnote().isVisible());
    EXPECT_EQ(screen.manualFootnote().text(),
              "Tide Well uses this language whatever language macOS uses. Choose "
              "Automatic to follow macOS again.");

    screen.option(LanguageChoice::automatic).click();
    EXPECT_TRUE(screen.currentLabel().isVisible());
    EXPECT_TRUE(screen.automaticFootnote().isVisible());
    EXPECT_FALSE(screen.manualFootnote().isVisible());
    EXPECT_EQ(shell.model().alert(), std::nullopt);
}

TEST(LanguageScreenTest, AFailedSaveKeepsKoreanInForceAndSaysSo) {
    ShellFixture shell;
    // A folder where the file should go: the save is refused.
    std::filesystem::create_directories(shell.model().services().dataFolder + "/" +
                                        std::string(LanguageFile::fileName) + "/taken");
    shell.showAndLaunch();
    LanguageScreen& screen = openLanguageScreen(shell);

    screen.option(LanguageChoice::korean).click();
    // The new language is in force before the result of the save is known. The alert comes later,
    // hence the wait below.
    EXPECT_EQ(shell.localizer->choice(), LanguageChoice::korean);
    EXPECT_TRUE(screen.option(LanguageChoice::korean).isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.model().alert().has_value(); }, 30'000));
    EXPECT_EQ(shell.model().alert()->key, "alert.settings.saveFailed");
    const std::string english = shell.model().alert()->english;
    EXPECT_TRUE(english.starts_with("The settings could not be saved: ")) << english;
    // The reason after the fixed start comes from the failed save, so its wording is not pinned;
    // it just must not be empty.
    EXPECT_GT(english.size(), std::string("The settings could not be saved: ").size());
    QMessageBox* box = static_cast<MainWindow&>(shell.app->window()).alertBox();
    ASSERT_NE(box, nullptr);
    // The message box is already in Korean, since the language changed although the save failed.
    EXPECT_EQ(box->informativeText().toStdString(), shell.localizer->text(*shell.model().alert()));
    EXPECT_EQ(screen.manualFootnote().text(), shell.localizer->qtext(L::settings::languageManualFootnote()));
    // The check above would also pass if the lookup gave back the English text, so this one proves
    // that a Korean translation was used.
    EXPECT_NE(screen.manualFootnote().text().toStdString(), L::settings::languageManualFootnote().english);
}

TEST(LanguageScreenTest, SwitchingRerendersEveryVisibleTextOfTheMainWindow) {
    ShellFixture switched;
    switched.showAndLaunch();
    ShellFixture korean({.language = "ko"});
    korean.showAndLaunch();
    // The reference window gets the same manual choice, not just the same native language.
    // Otherwise the checked option and the footnote on the language screen would differ.
    korean.localizer->setChoice(LanguageChoice::korean);

    openLanguageScreen(switched).option(LanguageChoice::korean).click();
    ASSERT_EQ(switched.localizer->choice(), LanguageChoice::korean);
    // Both windows move through the screens in step. A text that was set once and not translated
    // again stays English in the switched window and shows up as a difference.
    for (const SidebarItem item : allSidebarItems) {
        switched.model().setSidebar(item);
        korean.model().setSidebar(item);
        EXPECT_EQ(visibleTexts(switched.app->window()), visibleTexts(korean.app->window()))
            << "screen " << static_cast<int>(item);
    }
}

// Whatever the stored choice, Tab enters the options at the chosen one, and the arrows move the
// choice to a neighbour.
TEST(LanguageScreenTest, EveryControlIsReachedByTabAndNamed) {
    for (std::size_t at = 0; at < allLanguageChoices.size(); ++at) {
        const LanguageChoice choice = allLanguageChoices[at];
        SCOPED_TRACE(static_cast<int>(choice));
        ShellFixture shell;
        // Set before the launch, so the screen is built with this option already chosen.
        shell.localizer->setChoice(choice);
        shell.showAndLaunch();
        LanguageScreen& screen = openLanguageScreen(shell);
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(shell.app->window()), std::vector<std::string>{});
        const bool last = at + 1 == allLanguageChoices.size();
        screen.option(choice).setFocus(Qt::TabFocusReason);
        // The last option has no next neighbour, so there the key is Up. With three choices, index
        // 0 moves to 1, 1 moves to 2, and 2 moves back to 1.
        QTest::keyClick(&screen.option(choice), last ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(shell.localizer->choice(), allLanguageChoices[last ? at - 1 : at + 1]);
    }
}

TEST(LanguageScreenTest, Screenshots) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        openLanguageScreen(shell);
        testing::saveScreenshots(shell.app->window(), language, "language-automatic");
        // The chosen language equals the native one, so both shots of a pair are in the same
        // language and differ by the option and its footnote.
        shell.localizer->setChoice(language == "ko" ? LanguageChoice::korean : LanguageChoice::english);
        testing::saveScreenshots(shell.app->window(), language, "language-chosen");
    }
}

}  // namespace
}  // namespace qm
