/*
 * Drives the help window and the menus as a user would, by clicks and keys, and reads the result
 * from the controller's destination, the page's labels and the keyboard focus. HelpFixture joins a
 * controller and a window without the rest of the app, on the shipped guide, a small guide written
 * by the test, or no guide at all. ShellFixture runs the app for the tests where the main window
 * and the help window share menu commands. A guide loads in the background, so both ways of
 * opening help wait for it before a test reads a page.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>

#include "app/help/HelpController.h"
#include "app/model/Localizer.h"
#include "app/ui/help/HelpDetail.h"
#include "app/ui/help/HelpRichText.h"
#include "app/ui/help/HelpSidebar.h"
#include "app/ui/help/HelpWindow.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/CheckoutPaths.h"
#include "support/FixtureTree.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using testing::ShellFixture;

// Compared with the whole text of the page's first label, so a change of wording in the app has to
// be made here too.
constexpr const char* englishNotice =
    "This guide is in English for now. Buttons, menus and screens are named as "
    "Tide Well shows them in your language.";

// A help window on a guide from `resourceRoot` (the shipped one by default), shown and loaded.
struct HelpFixture {
    // Passing no resource root at all makes the load fail, which is how the tests reach the
    // failure page.
    explicit HelpFixture(const std::string& language, std::optional<std::string> resourceRoot = QM_RESOURCES_DIR,
                         HelpTarget target = HelpTarget::website)
        : localizer(testing::bundleLocalizer(language)),
          controller([&] {
              HelpController::Setup setup;
              setup.target = target;
              setup.resourceRoot = std::move(resourceRoot);
              // Looks the localizer up at each call through the fixture, so the fixture must stay
              // where it was built.
              setup.resolveLabel = [this](const LocalizedMessage& message) { return localizer->text(message); };
              return setup;
          }()),
          window(controller, *localizer) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A failed load ends the wait too, so a fixture meant for the failure page is also ready
        // when the constructor returns. Tests that need the guide have to look at the state
        // themselves.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller.isLoading(); }, 30'000));
    }

    // The texts of the page's labels, in order.
    std::vector<std::string> pageTexts() {
        std::vector<std::string> texts;
        for (auto* label : window.detail().page().findChildren<QLabel*>()) {
            // Labels without text are left out, so the first entry is the first text a reader
            // meets; the notice test depends on that.
            if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
        }
        return texts;
    }

    // Gives the first button whose text matches exactly, or null. Ask again after each move, since
    // another page has other buttons.
    ThemedButton* pageButton(const QString& text) {
        for (auto* button : window.detail().page().findChildren<ThemedButton*>()) {
            if (button->text() == text) return button;
        }
        return nullptr;
    }

    // Each member needs the ones before it: the controller resolves labels through the localizer,
    // and the window holds on to both. Destruction runs the other way, so the window goes first.
    std::unique_ptr<Localizer> localizer;
    HelpController controller;
    HelpWindow window;
};

// A guide with one article that holds every kind of block, for the App Store edition (the only
// one that shows the privacy link).
std::string everyBlockGuide(testing::FixtureTree& tree) {
    // The catalogue lies in the edition's own folder and names its articles by their path from the
    // guide's root, which is what the function returns. Fixtures on this guide must ask for the
    // App Store target to find it.
    tree.file("guide/HelpAppStore/catalog.json", R"({"schemaVersion": 1, "target": "app-store",
      "defaultLanguage": "en", "groups": [{"id": "g", "title": "Everything"}],
      "topics": [{"id": "blocks", "group": "g", "title": "Every block", "article": "HelpCommon/blocks.json", "keywords": []},
                 {"id": "contact", "group": "g", "title": "Contact", "article": "HelpCommon/contact.json", "keywords": []}]})");
    tree.file("guide/HelpCommon/contact.json",
              R"({"schemaVersion": 1, "topic": "contact", "blocks": [{"type": "contact"}]})");
    // Two details serve later tests. The paragraph holds markup characters that must appear as
    // typed, and the steps run to 12 so that numbers of one and two digits stand in one list.
    tree.file("guide/HelpCommon/blocks.json", R"({"schemaVersion": 1, "topic": "blocks", "blocks": [
      {"type": "heading", "text": "A heading"},
      {"type": "paragraph", "text": ["Written <b>as is</b> & then ", {"label": "sidebar.putBack"}, "."]},
      {"type": "bullets", "items": ["One point", ["Another with ", {"label": "sidebar.reports"}]]},
      {"type": "steps", "items": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"]},
      {"type": "callout", "style": "note", "text": "A note."},
      {"type": "callout", "style": "caution", "text": "A caution."},
      {"type": "link", "topic": "contact"},
      {"type": "contact"},
      {"type": "privacy"}]})");
    return tree.path("guide");
}

// A help text mixes written runs with labels taken from the app's own catalogue. The written runs
// stay English in both languages, while the label follows the interface.
TEST(HelpRichTextTest, WrittenTextIsEscapedAndLabelsAreSemiboldInTheInterfaceLanguage) {
    for (const std::string language : {"en", "ko"}) {
        HelpFixture help(language);
        const HelpText text{HelpText::Runs{{HelpText::Verbatim{"Tap <b>here</b> & "},
                                            HelpText::Label{"sidebar.putBack"}, HelpText::Verbatim{" <br>now"}}}};
        const QString html = HelpRichText::html(help.controller, text);
        // Reading the HTML back gives what the user sees. Real tags vanish from the plain text, so
        // "<b>" and "<br>" can be found in it only if they were escaped.
        QTextDocument document;
        document.setHtml(html);
        const QString label = help.localizer->qtext(L::sidebar::putBack());
        EXPECT_EQ(document.toPlainText(), "Tap <b>here</b> & " + label + " <br>now");
        // The weight is lost in plain text, so it is looked for in the HTML, with the label as the
        // whole content of its span.
        EXPECT_TRUE(html.contains("font-weight:600\">" + label + "</span>")) << html.toStdString();
    }
}

// Covers the three outcomes of typing in the search: no match, blanks only, and real results. The
// list is the same widget throughout; only its rows change.
TEST(HelpWindowTest, SearchShowsResultsOrSaysNothingMatches) {
    HelpFixture help("en");
    QListWidget& list = help.window.sidebar().list();
    ASSERT_TRUE(list.isVisible());
    const int groupsAndTopics = list.count();

    QTest::keyClicks(&help.window.sidebar().searchField(), "zzz");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "No topics match “zzz”.");
    // Without flags the row can be neither selected nor activated, so the message cannot be taken
    // for a topic.
    EXPECT_EQ(list.item(0)->flags(), Qt::NoItemFlags);

    help.window.sidebar().searchField().clear();
    QTest::keyClicks(&help.window.sidebar().searchField(), "   ");
    EXPECT_EQ(list.count(), groupsAndTopics) << "blanks are no search";

    help.window.sidebar().searchField().clear();
    QTest::keyClicks(&help.window.sidebar().searchField(), "plan");
    ASSERT_GT(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "Search results");
    // Row 0 is the heading, so the first result is row 1. Selecting it is enough to open its
    // topic.
    list.item(1)->setSelected(true);
    EXPECT_EQ(help.controller.destination(),
              HelpDestination::topic(list.item(1)->data(HelpSidebar::topicRole).toString().toStdString()));
    // Opening the topic must leave the row selected, so the list still shows where the reader is.
    EXPECT_TRUE(list.item(1)->isSelected());
}

// The path is index, "blocks", "contact". Ctrl+[ goes back to "blocks" and the Back button to the
// index; Forward twice then returns to "contact", so keys and buttons walk the same history.
TEST(HelpWindowTest, LinksAndRowsMoveThroughTheHistory) {
    testing::FixtureTree tree;
    HelpFixture help("en", everyBlockGuide(tree), HelpTarget::appStore);
    // Reports the loader's own message when the guide written above does not load; the missing
    // buttons further down would not tell why.
    if (auto* failed = std::get_if<HelpController::Failed>(&help.controller.state())) ADD_FAILURE() << failed->message;
    EXPECT_FALSE(help.window.backButton().isEnabled());
    EXPECT_FALSE(help.window.indexButton().isEnabled());
    ASSERT_NE(help.pageButton("Every block"), nullptr);
    help.pageButton("Every block")->click();
    EXPECT_EQ(help.controller.destination(), HelpDestination::topic("blocks"));

    ThemedButton* link = help.pageButton("Contact");
    ASSERT_NE(link, nullptr);
    link->click();
    EXPECT_EQ(help.controller.destination(), HelpDestination::topic("contact"));
    EXPECT_TRUE(help.window.backButton().isEnabled());
    EXPECT_TRUE(help.window.indexButton().isEnabled());

    QTest::keyClick(&help.window, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(help.controller.destination(), HelpDestination::topic("blocks"));
    EXPECT_TRUE(help.window.forwardButton().isEnabled());
    help.window.backButton().click();
    EXPECT_EQ(help.controller.destination(), HelpDestination::index());
    help.window.forwardButton().click();
    help.window.forwardButton().click();
    EXPECT_EQ(help.controller.destination(), HelpDestination::topic("contact"));

    help.window.sidebar().contactButton().click();
    // An id the guide does not have still moves to a page, one that remembers the id and offers a
    // way back to the index.
    help.controller.openTopic("nowhere");
    EXPECT_EQ(help.controller.destination(), HelpDestination::missing("nowhere"));
    help.pageButton("Show Index")->click();
    EXPECT_EQ(help.controller.destination(), HelpDestination::index());

    // Closing ends the visit even though the window object lives on, and showing it again starts
    // with nothing to go back to.
    help.window.close();
    help.window.show();
    EXPECT_FALSE(help.window.backButton().isEnabled()) << "a new visit starts with no history";
}

// A contact button pressed from the keyboard keeps the focus while its outcome redraws the page.
TEST(HelpWindowTest, TheKeyboardStaysOnThePressedContactButton) {
    testing::FixtureTree tree;
    HelpFixture help("en", everyBlockGuide(tree), HelpTarget::appStore);
    help.controller.openTopic("contact");
    // Key presses and focusWidget() depend on the active window, so the test waits for it before
    // it sets any focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help.window));
    for (const QString title : {"Copy Email Address", "Email Support"}) {
        ThemedButton* button = help.pageButton(title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(help.controller.lastOutcome()) << title.toStdString();
        // The page may have been redrawn by now, so `button` is not used again. The widget that
        // holds the focus is looked up afresh and recognised by its text.
        const auto* focused = qobject_cast<ThemedButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << title.toStdString();
        EXPECT_EQ(focused->text(), title);
    }
}

// Walks through the four kinds of page: index, article, missing topic and failed load. English has
// to stay free of the notice on each of them, Korean has to start with it.
TEST(HelpWindowTest, EveryPageStartsWithTheEnglishNoticeInKoreanOnly) {
    for (const std::string language : {"en", "ko"}) {
        HelpFixture help(language);
        // Has no resource root, so it shows the failure page, while `help` beside it has the
        // shipped guide.
        HelpFixture broken(language, std::nullopt);
        const auto startsWithNotice = [&](HelpFixture& fixture) {
            const auto texts = fixture.pageTexts();
            return !texts.empty() && texts.front() == englishNotice;
        };
        const bool wanted = language == "ko";
        EXPECT_EQ(startsWithNotice(help), wanted) << "index";
        help.controller.openTopic("contact");
        EXPECT_EQ(startsWithNotice(help), wanted) << "article";
        help.controller.openTopic("nowhere");
        EXPECT_EQ(startsWithNotice(help), wanted) << "missing page";
        EXPECT_EQ(startsWithNotice(broken), wanted) << "failure page";
        // In Korean the notice takes entry 0 and moves the title to entry 1; in English the title
        // comes first. The title itself is expected in English both times.
        EXPECT_EQ(broken.pageTexts()[wanted ? 1 : 0], "Help couldn't be loaded");
    }
}

// Looks at the drawn labels and not at the parsed blocks, so it covers the way from the article's
// file to the screen.
TEST(HelpWindowTest, ArticleBlocksDrawAsWrittenAndTheStepsNumbersLineUp) {
    testing::FixtureTree tree;
    HelpFixture help("en", everyBlockGuide(tree), HelpTarget::appStore);
    help.controller.openTopic("blocks");
    const auto texts = help.pageTexts();
    // Checks that the list is numbered to its end before single numbers are compared.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12."), texts.end());
    QLabel* paragraph = nullptr;
    QLabel* nine = nullptr;
    QLabel* ten = nullptr;
    for (auto* label : help.window.detail().page().findChildren<QLabel*>()) {
        if (label->text().contains("as is")) paragraph = label;
        if (label->text() == "9.") nine = label;
        if (label->text() == "10.") ten = label;
    }
    ASSERT_NE(paragraph, nullptr);
    QTextDocument document;
    // The label holds HTML, so it is read back as a document: the typed tags must still be there,
    // and the label run must read as the sidebar's own words.
    document.setHtml(paragraph->text());
    EXPECT_EQ(document.toPlainText(), "Written <b>as is</b> & then Put Back.");
    ASSERT_TRUE(nine && ten);
    // "10." is wider than "9.", so equal right edges mean the numbers are aligned on the right,
    // with their dots under one another.
    EXPECT_EQ(nine->geometry().right(), ten->geometry().right());
    ASSERT_NE(help.pageButton("Privacy Policy"), nullptr);
    EXPECT_EQ(help.pageButton("Privacy Policy")->toolTip().toStdString(), "https://norvale.dev/tide-well/privacy");
}

// The shortcuts the tips name are this desktop's keys, the ones the window answers to.
TEST(HelpWindowTest, TipsNameTheShortcutsWithTheDesktopKeys) {
    HelpFixture help("en");
    // Written out in full and not built from the shortcuts, so that a changed key, or a change in
    // how keys are named, fails here.
    const std::pair<QWidget*, const char*> tips[] = {
        {&help.window.backButton(), "Back (Ctrl+[)"},
        {&help.window.forwardButton(), "Forward (Ctrl+])"},
        {&help.window.sidebar().searchField(), "Search the topics of this guide (Ctrl+F)"},
    };
    for (const auto& [control, tip] : tips) EXPECT_EQ(control->toolTip().toStdString(), tip);
}

// The check returns a list of problems. Comparing it with an empty list prints them all when it
// fails. The contact page is checked as well because it brings buttons of its own.
TEST(HelpWindowTest, EveryControlIsReachedByTabAndNamed) {
    HelpFixture help("en");
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(help.window), std::vector<std::string>{});
    help.controller.openTopic("contact");
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(help.window), std::vector<std::string>{});
}

// Saves pictures of the index, a search with and without results, an article at its top and its
// end, and the failure page, in both languages. It compares no pictures; it fails only through the
// checks in the fixtures.
TEST(HelpWindowTest, Screenshots) {
    testing::FixtureTree tree;
    const std::string guide = everyBlockGuide(tree);
    for (const std::string language : {"en", "ko"}) {
        const auto save = [&](HelpWindow& window, const std::string& name) {
            // A short turn of the event loop lets pending layout and painting happen before the
            // picture is taken.
            QTest::qWait(50);
            testing::saveScreenshot(window, language, "help-" + name);
        };
        HelpFixture help(language);
        save(help.window, "index");
        QTest::keyClicks(&help.window.sidebar().searchField(), "trash");
        save(help.window, "search");
        help.window.sidebar().searchField().clear();
        QTest::keyClicks(&help.window.sidebar().searchField(), "zzz");
        save(help.window, "search-none");
        HelpFixture blocks(language, guide, HelpTarget::appStore);
        blocks.controller.openTopic("blocks");
        save(blocks.window, "article");
        // The privacy link is the article's last block, so bringing it into view shows the end of
        // the page.
        blocks.window.detail().scrollArea().ensureWidgetVisible(blocks.pageButton("Privacy Policy"));
        save(blocks.window, "article-end");
        HelpFixture broken(language, std::nullopt);
        save(broken.window, "failure");
    }
}

// The menu commands of both windows, found by their shortcuts.
QAction* command(QMainWindow& window, const QKeySequence& shortcut) {
    for (auto* action : window.menuBar()->findChildren<QAction*>()) {
        // Shortcuts are the same in both languages while the titles are not, so this also finds
        // commands in the Korean menus.
        if (action->shortcut() == shortcut) return action;
    }
    return nullptr;
}

// Returns only once the window is active and its guide has loaded. The first matters because which
// commands are enabled depends on the window in front.
HelpWindow& openHelp(ShellFixture& shell) {
    shell.app->openHelp();
    HelpWindow* help = shell.app->helpWindow();
    EXPECT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(help));
    EXPECT_TRUE(QTest::qWaitFor([help] { return !help->controller().isLoading(); }, 30'000));
    return *help;
}

TEST(MenuCommandsTest, TheListCommandsAreOffWhileHelpIsInFrontAndFindGoesToItsSearch) {
    ShellFixture shell;
    shell.showAndLaunch();
    QMainWindow& main = shell.app->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Qt's digit keys have consecutive codes, so this covers Ctrl+1 to Ctrl+5.
    for (int digit = 0; digit < 5; ++digit) {
        EXPECT_TRUE(command(main, QKeySequence(Qt::CTRL | (Qt::Key_1 + digit)))->isEnabled());
    }
    HelpWindow& help = openHelp(shell);
    // Each window has a menu bar with the same commands. The ones in the main window must be off
    // too, although it is still open behind the help window.
    for (QMainWindow* window : {&main, static_cast<QMainWindow*>(&help)}) {
        for (int digit = 0; digit < 5; ++digit) {
            EXPECT_FALSE(command(*window, QKeySequence(Qt::CTRL | (Qt::Key_1 + digit)))->isEnabled());
        }
    }
    QTest::keyClick(&help, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(help.sidebar().searchField().hasFocus());
    EXPECT_EQ(shell.model().filter(), ClassFilter::all);
    // The same key has two outcomes: with help in front the filter stays at `all`, and once the
    // main window is active again Ctrl+3 sets it to `reviewFirst`.
    QTest::keyClick(&help, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(shell.model().filter(), ClassFilter::all);

    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(shell.model().filter(), ClassFilter::reviewFirst);
}

// Both windows bind Ctrl+W. An open plan turns the command off in the main window, while the help
// window can be closed at any stage of this test's plan.
TEST(MenuCommandsTest, CloseLeavesTheMainWindowWhileAPlanIsOpenButNotTheHelpWindow) {
    ShellFixture shell;
    shell.showAndLaunch();
    QMainWindow& main = shell.app->window();
    HelpWindow& help = openHelp(shell);
    // Puts the model straight into the preparing state, so no real plan has to be built.
    testAccess(shell.model()).setFlow(PlanFlow{PlanFlow::Preparing{3}});
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    QAction* close = command(help, QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(close->isEnabled());
    close->trigger();
    EXPECT_FALSE(help.isVisible());

    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QAction* closeMain = command(main, QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_FALSE(closeMain->isEnabled());
    // Qt ignores trigger() on a disabled action, so this confirms by its effect what the line
    // above reads from the state.
    closeMain->trigger();
    EXPECT_TRUE(main.isVisible());
    // Clears the plan, so the shell is not torn down with one still open.
    testAccess(shell.model()).setFlow(std::nullopt);
}

TEST(MenuCommandsTest, HelpBringsBackAMinimisedHelpWindowAndNeverASecond) {
    ShellFixture shell;
    shell.showAndLaunch();
    HelpWindow& help = openHelp(shell);
    help.showMinimized();
    ASSERT_TRUE(help.isMinimized());
    QMainWindow& main = shell.app->window();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The command is taken from the main window, as the help window is minimised and cannot be
    // reached by its own menu.
    command(main, QKeySequence(Qt::CTRL | Qt::Key_Question))->trigger();
    // The same address means the window was brought back and not built again, so `help` is still
    // good to use.
    EXPECT_EQ(shell.app->helpWindow(), &help);
    EXPECT_FALSE(help.isMinimized());
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(QApplication::topLevelWidgets().count(&help), 1);
    // Counts by type among all top-level widgets, because a second help window could exist without
    // being the one helpWindow() returns.
    int helpWindows = 0;
    for (auto* widget : QApplication::topLevelWidgets()) helpWindows += qobject_cast<HelpWindow*>(widget) ? 1 : 0;
    EXPECT_EQ(helpWindows, 1);
}

TEST(MenuCommandsTest, TheMenusSpeakTheLanguageAndOpenFromTheKeyboard) {
    struct Case {
        std::string language;
        std::vector<QString> titles;
    };
    // The ampersand marks the access key. The Korean titles carry the same Latin letters in
    // brackets, so each menu opens with the same Alt key in both languages.
    for (const Case& test : std::vector<Case>{{"en", {"&File", "&Edit", "&View", "&Help"}},
                                              {"ko", {"파일(&F)", "편집(&E)", "보기(&V)", "도움말(&H)"}}}) {
        ShellFixture shell({.language = test.language});
        shell.showAndLaunch();
        QMainWindow& main = shell.app->window();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        std::vector<QString> titles;
        for (QAction* menu : main.menuBar()->actions()) titles.push_back(menu->text());
        EXPECT_EQ(titles, test.titles) << test.language;
        // The command is found by its shortcut and then compared with the catalogue, so the item's
        // wording is checked without being repeated here.
        EXPECT_EQ(command(main, QKeySequence(Qt::CTRL | Qt::Key_W))->text(),
                  shell.localizer->qtext(L::menu::fileClose()));

        // F10 opens the first menu; Escape closes it again.
        QTest::keyClick(&main, Qt::Key_F10);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30'000))
            << test.language;
        // Any popup would end the wait above; this makes sure that it is the first menu of the
        // bar.
        EXPECT_EQ(QApplication::activePopupWidget(), main.menuBar()->actions().front()->menu());
        // The first Escape closes the menu. The second goes to the bar, which can stay in keyboard
        // mode after its menu has closed.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(main.menuBar(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 30'000));
    }
}

// Both keys do the same: they move the focus from the search field to the list and make a result
// current.
TEST(HelpWindowTest, DownOrReturnInTheSearchMovesIntoTheResults) {
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        HelpFixture help("en");
        help.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&help.window));
        QLineEdit& search = help.window.sidebar().searchField();
        search.setFocus();
        QTest::keyClicks(&search, "trash");
        // Confirms that the typed word counts as a search; otherwise the key would be tried on the
        // plain list of topics.
        ASSERT_TRUE(help.controller.isSearching());
        QTest::keyClick(&search, key);
        QListWidget& list = help.window.sidebar().list();
        EXPECT_TRUE(list.hasFocus()) << key;
        ASSERT_NE(list.currentItem(), nullptr);
        // The "Search results" heading stands first in the list. A topic id that is not empty
        // shows that the key went past it to a real result.
        const std::string topic = list.currentItem()->data(HelpSidebar::topicRole).toString().toStdString();
        EXPECT_FALSE(topic.empty());
        // The page follows the current row at once, with no second key press to open the topic.
        EXPECT_EQ(help.controller.destination().id, topic);
    }
}

}  // namespace
}  // namespace qm
