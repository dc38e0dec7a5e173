/*
 * Tests the main window as a whole: launch and reopening, a failed start, the toolbar and bottom
 * bar, the sidebar, the selection bar, the plan sheet, alerts and keyboard use. Most tests launch
 * a ShellFixture, change the model or press a widget, and check that the other side follows. Model
 * changes are mostly expected to show at once, while focus, sheets that close and scans need the
 * event loop and are waited for. One test starts this binary again as a child, because the screen
 * size is fixed for a whole process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/ReviewScreen.h"
#include "app/ui/review/ScanStatusPill.h"
#include "app/ui/review/SelectionBar.h"
#include "app/ui/shell/MainWindow.h"
#include "app/ui/shell/SidebarCapsule.h"
#include "app/ui/shell/SidebarView.h"
#include "app/ui/shell/StartupFailureView.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/SettingsStore.h"
#include "support/FixtureTree.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/PlanSheetSupport.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using testing::ShellFixture;

// The cast is not checked at run time, so this is only for a shell whose window really is a
// MainWindow.
MainWindow& mainWindow(ShellFixture& shell) { return static_cast<MainWindow&>(shell.app->window()); }

// "review" for the review's screen, else the title in the page's header.
QString screenTitle(MainWindow& window) {
    // The review is recognised by its type, and before any header is looked up: the line below
    // dereferences the header without a check, so each other screen has to contain one.
    if (dynamic_cast<ReviewScreen*>(&window.currentScreen())) return "review";
    return window.currentScreen().findChild<ScreenHeader*>()->titleLabel().text();
}

TEST(MainWindowTest, EveryAppearanceIsLoggedWhileTheLaunchAndTheFirstScanHappenOnce) {
    for (const bool autoScan : {false, true}) {
        ShellFixture shell({.autoScanOnLaunch = autoScan});
        // The spy is attached before the launch so that it records the state changes of an
        // automatic scan from the first one on.
        QSignalSpy scanStates(&shell.model(), &AppModel::scanStateChanged);
        shell.showAndLaunch();
        EXPECT_EQ(shell.linesSaying("Main window registered."), 1);
        EXPECT_EQ(shell.linesSaying("Main window not on screen (launch); asked Qt to show it."), 1);
        EXPECT_EQ(shell.linesSaying("Main window appeared."), 1);
        EXPECT_EQ(shell.linesSaying("Loaded; the store answered."), 1);
        // Right after the launch the state is idle exactly when no automatic scan was asked for.
        EXPECT_EQ(shell.model().scanState() != AppModel::ScanState::idle, autoScan);
        // Lets a running scan end before the window is hidden. Without an automatic scan the
        // condition holds at once.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shell.model().scanState() != AppModel::ScanState::scanning; }, 60'000));

        shell.app->window().hide();
        // The spy has to exist before the reopening, or a signal sent early would be missed and
        // the wait would run out.
        QSignalSpy ended(shell.app.get(), &QuillmoorApp::launchEnded);
        EXPECT_FALSE(shell.app->presenter().handleReopen());
        ASSERT_TRUE(ended.wait(30'000));
        EXPECT_TRUE(shell.app->window().isVisible());
        // The window's appearance is logged a second time, but the loading line below stays at
        // one: coming back on screen must not load the store again.
        EXPECT_EQ(shell.linesSaying("Main window appeared."), 2);
        EXPECT_EQ(shell.linesSaying("Loaded; the store answered."), 1);
        const auto scansStarted =
            std::count_if(scanStates.begin(), scanStates.end(), [&](const auto&) { return true; });
        // The count covers each change of state, not only the starts, so only zero or more than
        // zero has a meaning here. The generation below is what limits the number of scans.
        EXPECT_EQ(scansStarted > 0, autoScan);
        EXPECT_LE(shell.model().results().generation, autoScan ? 1 : 0) << "no second automatic scan";
    }
}

TEST(MainWindowTest, AStartUpFailureShowsItsMessageAndASelectableSummary) {
    auto localizer = testing::bundleLocalizer("en");
    auto log = std::make_shared<testing::RecordingLogSink>();
    // The failure is given without advice and the app without a model, so the window has to be
    // filled from the failure alone.
    QuillmoorApp app(AppStartup::Failure{L::app::noUserMessage(), "UserEnvironmentError.unknownUser"}, nullptr,
                     *localizer, log);
    app.finishLaunching();
    ASSERT_TRUE(testing::waitUntilShown(app.window()));
    EXPECT_EQ(app.window().windowTitle(), "Tide Well");
    EXPECT_EQ(app.window().size(), MainWindow::defaultSize);
    auto& view = static_cast<StartupFailureView&>(*app.window().centralWidget());
    EXPECT_EQ(view.messageLabel().text(), "Tide Well could not determine the current user. See Console for details.");
    EXPECT_EQ(view.summaryLabel().text(), "UserEnvironmentError.unknownUser");
    EXPECT_TRUE(view.summaryLabel().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(app.model(), nullptr);
    // The count is taken here because the apps built further down write to the same log.
    EXPECT_EQ(log->lines.size(), 2U) << "registered, then shown; no launch without a model";
    testing::saveScreenshots(app.window(), "en", "startup-failure");

    EXPECT_FALSE(view.adviceLabel().isVisible()) << "only a data folder comes with advice";

    // A data folder that cannot be opened names the folder in the way and what to do, in each
    // language.
    const AppStartup::Failure dataFolder{
        AppStartup::dataFolderMessage(),
        AppStartup::errorSummary(std::make_exception_ptr(FileSystemError::accessDenied("/home/a/Library"))),
        L::app::dataFolderAdvice("/home/a/Library")};
    for (const char* language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        auto localized = testing::bundleLocalizer(language);
        QuillmoorApp failed(dataFolder, nullptr, *localized, log);
        auto& shown = static_cast<StartupFailureView&>(*failed.window().centralWidget());
        // Read before finishLaunching, so the view has to be filled when the app is built, not
        // when it is shown.
        EXPECT_EQ(shown.summaryLabel().text(), "FileSystemError.accessDenied (errno 13)");
        failed.finishLaunching();
        ASSERT_TRUE(testing::waitUntilShown(failed.window()));
        // The expected texts come from the same localizer, which holds in both languages without
        // repeating the translations.
        EXPECT_EQ(failed.window().windowTitle(), localized->qtext(L::app::name()));
        EXPECT_TRUE(shown.adviceLabel().isVisible());
        EXPECT_EQ(shown.adviceLabel().text(), localized->qtext(L::app::dataFolderAdvice("/home/a/Library")));
        EXPECT_TRUE(shown.adviceLabel().text().contains("/home/a/Library"));
        testing::saveScreenshots(failed.window(), language, "startup-failure-data-folder");
    }
}

TEST(MainWindowTest, TheScreenDecidesTheBottomBarAndTheToolbar) {
    ShellFixture shell;
    shell.showAndLaunch();
    MainWindow& window = mainWindow(shell);
    // What each choice in the sidebar must lead to. The review flag stands for both the bottom bar
    // and the inspector button, which appear and vanish together.
    struct Case {
        std::optional<SidebarItem> screen;
        QString title;
        bool review;
    };
    for (const Case& test : std::vector<Case>{
             {std::nullopt, "review", true},
             {SidebarItem::overview, "review", true},
             {SidebarItem::protection, "Protection & exclusions", false},
             {SidebarItem::scope, "Scan scope & permissions", false},
             {SidebarItem::reports, "Reports", false},
             {SidebarItem::language, "Language", false},
             {SidebarItem::putBack, "Put Back", false},
             {SidebarItem::spotlight, "Spotlight", false},
         }) {
        // An empty choice and the overview both lead to the review. They differ in the sidebar:
        // the first leaves no row selected, the second selects one.
        shell.model().setSidebar(test.screen);
        EXPECT_EQ(screenTitle(window), test.title);
        EXPECT_EQ(window.selectionBar().isVisible(), test.review) << test.title.toStdString();
        EXPECT_EQ(window.inspectorButton().isVisible(), test.review) << test.title.toStdString();
        EXPECT_TRUE(window.scanPill().isVisible());
        EXPECT_EQ(window.scanButton().text(), "Rescan");
        EXPECT_EQ(window.sidebar().list().selectedItems().size(), test.screen ? 1 : 0);
    }

    shell.model().setSidebar(SidebarItem::pluginCleaner);
    EXPECT_EQ(window.scanButton().text(), "Scan Plug-ins");
    EXPECT_FALSE(window.selectionBar().isVisible());
    EXPECT_FALSE(window.scanPill().isVisible()) << "the Plugin Cleaner tells its own scan";
    // The Plugin Cleaner's state is changed while its screen is already chosen. Going to the
    // reports and back makes the window take it in, so the button then says "Rescan" and is
    // disabled because no scan is allowed.
    shell.plugins->lastScanEnded = Timestamp{};
    shell.plugins->scanAllowed = false;
    shell.model().setSidebar(SidebarItem::reports);
    shell.model().setSidebar(SidebarItem::pluginCleaner);
    EXPECT_EQ(window.scanButton().text(), "Rescan Plug-ins");
    EXPECT_FALSE(window.scanButton().isEnabled());

    shell.model().setSidebar(SidebarItem::overview);
    // A paused scan still counts as running, so the button stays disabled; it comes back after a
    // cancelled or a finished one.
    for (const auto state : {AppModel::ScanState::scanning, AppModel::ScanState::paused, AppModel::ScanState::cancelled,
                             AppModel::ScanState::finished}) {
        testAccess(shell.model()).setScanState(state);
        EXPECT_EQ(window.scanButton().isEnabled(),
                  state != AppModel::ScanState::scanning && state != AppModel::ScanState::paused);
    }
    shell.model().setShowInspector(true);
    EXPECT_EQ(window.inspectorButton().toolTip(), "Hide details");
    // The button turns the model's value round, and its tip then names what the next press will
    // do.
    QTest::mouseClick(&window.inspectorButton(), Qt::LeftButton);
    EXPECT_FALSE(shell.model().showInspector());
    EXPECT_EQ(window.inspectorButton().toolTip(), "Show details");

    // Asks for less than the window may be and expects it to stay at 1200 by 680 or above.
    window.resize(800, 400);
    EXPECT_GE(window.width(), 1200);
    EXPECT_GE(window.height(), 680);
}

TEST(MainWindowTest, TheSidebarWritesTheScreenAndCountsWhatCanBePutBack) {
    ShellFixture shell;
    shell.showAndLaunch();
    SidebarView& sidebar = mainWindow(shell).sidebar();
    QListWidget& list = sidebar.list();

    std::vector<QString> lines;
    for (int index = 0; index < list.count(); ++index) lines.push_back(list.item(index)->text());
    // The order of the rows is part of the check, so a new screen needs its line at the right
    // place here.
    EXPECT_EQ(lines, (std::vector<QString>{"Tide Well", "Plugin Cleaner", "Maintenance", "Spotlight", "History",
                                           "Put Back", "Reports", "Settings", "Protection & exclusions",
                                           "Scan scope & permissions", "Language"}));
    EXPECT_EQ(sidebar.row(SidebarItem::pluginCleaner).toolTip(),
              "Review installed audio plug-in formats and choose what to remove");

    // A list takes mouse events on its viewport, and visualItemRect gives viewport coordinates, so
    // both belong together; sent to the list itself the click would miss the row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(&sidebar.row(SidebarItem::reports)).center());
    EXPECT_EQ(shell.model().sidebar(), SidebarItem::reports);
    // Clearing the selection has to write the empty choice back to the model, just as a click
    // writes a screen.
    list.clearSelection();
    EXPECT_EQ(shell.model().sidebar(), std::nullopt);
    EXPECT_EQ(screenTitle(mainWindow(shell)), "review") << "no screen chosen shows the review";

    EXPECT_FALSE(sidebar.putBackBadge().isVisible());
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> states;
    // Indices 0 to 11 are ready to be put back and index 12 is no longer in the Trash, so of 13
    // items the badge counts 12.
    for (int index = 0; index < 13; ++index) {
        TrashedItem item;
        item.reportID = Uuid::random();
        item.candidateID = CandidateID{"c" + std::to_string(index)};
        // The id is read once both of its parts are set and before the item is moved into the
        // list, after which the item must not be read.
        states.emplace(item.id(),
                       index < 12 ? PutBackState{PutBackState::Ready{}} : PutBackState{PutBackState::NotInTrash{}});
        items.push_back(std::move(item));
    }
    // The states go in before the items, so the badge can be counted correctly as soon as the
    // items arrive.
    testAccess(shell.model()).setPutBackStates(states);
    testAccess(shell.model()).setTrashedItems(items);
    EXPECT_TRUE(sidebar.putBackBadge().isVisible());
    EXPECT_EQ(sidebar.putBackBadge().text(), "12");
    // With nothing to put back the badge is hidden and does not show a zero.
    testAccess(shell.model()).setTrashedItems({});
    EXPECT_FALSE(sidebar.putBackBadge().isVisible());

    EXPECT_EQ(sidebar.protectionCapsule().text(), "Music Production protection: On");
    EXPECT_TRUE(sidebar.validationCapsule().isVisible()) << "a substitute home is a validation run";
    EXPECT_EQ(sidebar.validationCapsule().text(), "Validation mode — fixture home");
}

// The row with the keys wears a white ring inside the accent of the chosen row; without the
// keys the chosen row is the accent alone.
TEST(MainWindowTest, TheFocusedSidebarRowReadsApartFromTheChosenOne) {
    ShellFixture shell;
    shell.showAndLaunch();
    SidebarView& sidebar = mainWindow(shell).sidebar();
    QListWidget& list = sidebar.list();
    // The overview is the row chosen after the launch, so its rectangle is the one that carries
    // the accent in both pictures.
    const QRect chosen = list.visualItemRect(&sidebar.row(SidebarItem::overview));
    const auto ringPixel = [&] {
        // Gives the list time to repaint for the new focus before it is grabbed.
        QTest::qWait(20);
        const QImage image = list.viewport()->grab().toImage();
        // The point lies 3 pixels inside the row's left edge, where the ring runs. The grabbed
        // image counts device pixels, so at a ratio of 2 a point at x = 3 is found at x = 6.
        return image.pixelColor(QPoint(chosen.left() + 3, chosen.center().y()) * image.devicePixelRatio());
    };
    // The focus is first moved to the footer, so the first picture surely shows the list without
    // it.
    mainWindow(shell).selectionBar().reviewButton().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.hasFocus(); }, 30'000));
    const QColor unfocused = ringPixel();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }, 30'000));
    const QColor focused = ringPixel();
    // Lightness runs from 0 to 255. The wide gap between the limits 160 and 230 lets the accent
    // change a little but still tells it from a white ring.
    EXPECT_LT(unfocused.lightness(), 160) << unfocused.name().toStdString();
    EXPECT_GT(focused.lightness(), 230) << focused.name().toStdString();
}

TEST(MainWindowTest, TheSelectionBarSumsUpTheSelection) {
    ShellFixture shell;
    shell.showAndLaunch();
    SelectionBar& bar = mainWindow(shell).selectionBar();
    EXPECT_EQ(bar.summary(), "No items selected");
    EXPECT_EQ(bar.note(), "Moving to Trash does not free space until the Trash is emptied");
    EXPECT_FALSE(bar.clearButton().isEnabled());
    // The button stays enabled with no results at all; it depends neither on a selection nor on
    // something to select.
    EXPECT_TRUE(bar.selectRecommendedButton().isEnabled());

    const auto candidates = testing::addToResults(
        shell.model(), {{.name = "a", .bytes = 2'000'000, .recommended = true}, {.name = "b", .bytes = 500'000}});
    // Only "a" is recommended, so the press selects one item of 2,000,000 bytes and leaves "b"
    // out.
    QTest::mouseClick(&bar.selectRecommendedButton(), Qt::LeftButton);
    EXPECT_EQ(bar.summary().toStdString(),
              "1 item selected · about " + ByteCount{2'000'000}.decimalText() + " estimated");
    EXPECT_TRUE(bar.clearButton().isEnabled());
    // Adds "b" to the selection made by the button, so the bar has to sum up both ways of
    // selecting. Only the start of the text is compared, which leaves the new total open.
    shell.model().toggleSelection(candidates[1]);
    EXPECT_TRUE(bar.summary().startsWith("2 items selected · about ")) << bar.summary().toStdString();

    AppSettings settings = shell.model().settings();
    // Changing the default method has to change the note while items are selected, since the text
    // about the Trash would no longer be true.
    settings.defaultMethod = DeletionMethod{DeletionMethod::PermanentDelete{}};
    testAccess(shell.model()).setSettings(settings);
    EXPECT_EQ(bar.note(), "Selected items are deleted permanently after you review the plan");
    QTest::mouseClick(&bar.clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar.summary(), "No items selected");
}

// Return presses the footer's default, Review Deletion Plan, wherever the focus is; Space
// presses the focused control.
TEST(MainWindowTest, ReturnOpensThePlanAfterSpacePressedSelectRecommended) {
    ShellFixture shell;
    shell.showAndLaunch();
    SelectionBar& bar = mainWindow(shell).selectionBar();
    EXPECT_TRUE(bar.reviewButton().isDefault());
    testing::addToResults(shell.model(), {{.name = "a", .bytes = 2'000'000, .recommended = true}});
    ThemedButton& link = bar.selectRecommendedButton();
    // The focus is put on a button other than the default one, which is what tells the two keys
    // apart.
    link.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.hasFocus(); }, 30'000));
    QTest::keyClick(&link, Qt::Key_Space);
    // Space must select and do no more: the plan is still closed here, so opening it below can
    // only come from Return.
    ASSERT_EQ(shell.model().selection().selected.size(), 1u);
    EXPECT_FALSE(shell.model().flow());
    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_TRUE(shell.model().flow()) << "Return opened the plan";
    // The model has its flow at once, but the sheet for it may follow a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindow(shell).planSheet() != nullptr; }, 30'000));
}

TEST(MainWindowTest, EscapeLeavesThePlanSheetOpenAndOkEndsTheAlert) {
    ShellFixture shell;
    shell.showAndLaunch();
    MainWindow& window = mainWindow(shell);
    // The flow is set directly to its preparing step, so the sheet can be tested without a
    // selection or a real plan.
    testAccess(shell.model()).setFlow(PlanFlow{PlanFlow::Preparing{3}});
    ASSERT_NE(window.planSheet(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.planSheet()));
    QTest::keyClick(window.planSheet(), Qt::Key_Escape);
    // The sheet follows the model's flow, so neither Escape nor a request to close may hide it. It
    // goes only when the flow is cleared below.
    window.planSheet()->close();
    EXPECT_TRUE(window.planSheet()->isVisible());
    testAccess(shell.model()).setFlow(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.planSheet() == nullptr; }, 30'000));

    // An alert with an empty text still has to open its box, as the model holds an alert and needs
    // a button to end it.
    for (const std::string text : {"Something went wrong.", ""}) {
        shell.model().setAlert(LocalizedMessage::verbatim(text));
        ASSERT_NE(window.alertBox(), nullptr);
        EXPECT_EQ(window.alertBox()->informativeText().toStdString(), text);
        ASSERT_EQ(window.alertBox()->buttons().size(), 1);
        EXPECT_EQ(window.alertBox()->buttons().front()->text(), "OK");
        QTest::mouseClick(window.alertBox()->buttons().front(), Qt::LeftButton);
        // The press clears the model's alert at once, while the box itself goes with the event
        // loop and is waited for.
        EXPECT_EQ(shell.model().alert(), std::nullopt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.alertBox() == nullptr; }, 30'000));
    }
}

TEST(MainWindowTest, EveryControlIsReachedByTabAndNamed) {
    ShellFixture shell;
    shell.showAndLaunch();
    // The helper returns its findings as texts, so a failure prints each control at fault.
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(shell.app->window()), std::vector<std::string>{});
}

// On a 1200 by 680 screen the window opens on the screen's free area, and every control of the
// review is inside it and reached by Tab. The offscreen platform's screen is set for the whole
// process, so the check runs in a child of this test binary.
TEST(MainWindowTest, OnASmallScreenTheWindowFitsTheScreen) {
    // The parent sets this variable for the child. With it the test does the real check; without
    // it, it only starts the child, so the child does not start another one.
    if (qEnvironmentVariableIsSet("QM_SMALL_SCREEN_CHILD")) {
        ShellFixture shell;
        shell.showAndLaunch();
        QMainWindow& window = shell.app->window();
        testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}});
        shell.model().selectRecommended(std::nullopt);
        // The inspector explains the group, as it does once the table has had the focus.
        shell.model().setFocused(shell.model().groups(true).front().id);
        const QRect available = window.screen()->availableGeometry();
        // The window's height does not include its title bar, so the style's title bar height is
        // added: with a bar of 24 pixels, a free height of 680 leaves 656 for the window.
        EXPECT_LE(window.height() + window.style()->pixelMetric(QStyle::PM_TitleBarHeight), available.height());
        EXPECT_LE(window.width(), available.width());
        std::set<QWidget*> controls;
        for (auto* widget : window.findChildren<QWidget*>()) {
            // Keeps the controls that Tab should be able to reach: shown, enabled and with a focus
            // policy that includes Tab.
            if (!widget->isVisibleTo(&window) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            controls.insert(widget);
            // The control's corner is mapped into the window's coordinates, because its own
            // position is relative to its parent.
            const QRect frame(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(window.rect().contains(frame)) << widget->metaObject()->className();
        }
        // A round of Tab meets every one of them (their order is the review's own test).
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        (*controls.begin())->setFocus(Qt::TabFocusReason);
        std::set<QWidget*> reached;
        // Two presses for each control leave room for stops that are not in the set, such as a
        // widget met twice in a round. The key goes to whichever widget has the focus at that
        // moment, so the widget is looked up again at each step.
        for (std::size_t step = 0; step < 2 * controls.size(); ++step) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : controls) EXPECT_TRUE(reached.count(control)) << control->metaObject()->className();
        // Ends the child here, before the part that starts a process.
        return;
    }
    testing::FixtureTree tree;
    const std::string screens =
        tree.file("screens.json", R"({"screens": [{"name": "Small", "x": 0, "y": 0, "width": 1200, "height": 680,)"
                                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .string();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt reads the platform and its screen file when the application object is created, so they
    // can only be set in the environment of a new process.
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + screens));
    environment.insert("QM_SMALL_SCREEN_CHILD", "1");
    child.setProcessEnvironment(environment);
    // The child's output goes straight to this process's output, so its failed checks can be read
    // there; the parent itself only learns the exit code.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The filter repeats this test's name, and a rename has to change both, or the child would not
    // run the check.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MainWindowTest.OnASmallScreenTheWindowFitsTheScreen"});
    ASSERT_TRUE(child.waitForFinished(300'000));
    // The exit code means something only if the child ended by itself, so a crash is ruled out
    // first.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(MainWindowTest, Screenshots) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        testing::saveScreenshots(shell.app->window(), language, "main-empty");
        // What the start after a cut-short run tells.
        testAccess(shell.model())
            .setAlertParts({{L::alert::interruptedRun(3), " "},
                            {L::alert::interruptedRecovered(1, 2), " "},
                            {L::alert::interruptedPartlyRemoved(), ""}});
        // The alert is joined from three messages with their separators, and the picture is taken
        // once its box exists.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow(shell).alertBox() != nullptr; }, 30'000));
        testing::saveSheetScreenshot(shell, "alert-interrupted-run");

        // What the start tells of store files it cannot read.
        testing::FixtureTree tree;
        // The home is made anew for each language, so a file damaged in one round does not affect
        // the next.
        const std::string home = tree.folder("home").string();
        const std::string data = home + "/Library/Application Support/Quillmoor";
        // The paths are asked of the stores themselves, so the damaged files lie exactly where the
        // app will look for them. The text is no valid JSON, which makes both stores unreadable.
        for (const std::string& file : {SettingsStore(data, home).fileURL(), ExclusionStore(data, home).fileURL()})
            std::ofstream(file, std::ios::trunc) << "{ damaged";
        // This second shell is given the prepared home, so the stores it reads at launch are the
        // damaged ones.
        ShellFixture damaged({.language = language, .home = home});
        damaged.showAndLaunch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow(damaged).alertBox() != nullptr; }, 30'000));
        testing::saveSheetScreenshot(damaged, "alert-unreadable-stores");
        // This alert appears over a full window, so the texts are also checked for being cut, in
        // each language.
        EXPECT_EQ(testing::clippedTexts(damaged.app->window()), std::vector<std::string>{}) << language;
    }
}

}  // namespace
}  // namespace qm
