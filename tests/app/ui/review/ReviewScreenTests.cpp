/*
 * Exercises the review screen through real widgets: tests change an AppModel or send clicks and
 * keys, then read back what the screen shows and what the model now holds. ScreenFixture shows the
 * screen alone over a fixture model, while the later tests start a whole shell and take the screen
 * out of its main window. Changes flow both ways, so a test may type in a field and check the
 * model, or set the model and check the field. Many expectations follow a change at once, but
 * table rows, focus and layouts arrive in later turns of the event loop and are waited for first.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/ui/kit/ClassTab.h"
#include "app/ui/kit/ClassTabs.h"
#include "app/ui/kit/PausedNotice.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/CandidateRowDelegate.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"
#include "app/ui/review/CleanupBrakeBanner.h"
#include "app/ui/review/EmptyResults.h"
#include "app/ui/review/ResultsBar.h"
#include "app/ui/review/ReviewScreen.h"
#include "app/ui/shell/MainWindow.h"
#include "app/ui/shell/SidebarCapsule.h"
#include "app/ui/shell/SidebarView.h"
#include "core/catalog/L.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ShellFixture.h"
#include "tests/app/ui/support/TableCatchUp.h"

namespace qm {
namespace {

using State = AppModel::ScanState;

// The screen on its own, shown, over a model of a fixture home.
struct ScreenFixture {
    // The order of these three members matters: the reference is taken from the fixture and the
    // screen is built on the reference. Destruction runs in reverse, so the screen goes while its
    // model still exists.
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    ReviewScreen screen{model};

    ScreenFixture() {
        screen.resize(1200, 700);
        // QWidget::isVisible() is false for a child of a window that is not shown, so the
        // visibility checks in the tests need the screen up first.
        screen.show();
        // An EXPECT and not an ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
};

// Lays out what a resize changed: a row that stacks asks for its layout again, and the rows
// inside it then do too, each in a later turn of the event loop, whatever the time.
void settleLayouts() {
    // One turn is not enough: a layout request posted while a turn runs may be handled only in the
    // next one. Five turns leave room for nested rows to settle one inside the other, with no wait
    // on a clock.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
}

// As narrow as an 800 pixel window leaves the screen, the class tabs show their titles and
// hints whole, side by side, and Delete Recommended goes under them where it has no room beside
// them; wider, it is beside them.
TEST(ReviewScreenTest, OnANarrowWindowTheClassTabsAndDeleteRecommendedShowWhole) {
    // Both languages are measured because titles and hints differ in length, so a width that holds
    // one may cut the other.
    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        testing::FixtureModel fixture(testing::bundleLocalizer(language));
        // In a window, as the main window holds it: given less than it asks for when the screen
        // has no more.
        QWidget window;
        window.resize(1200, 500);
        // The window owns the screen as its child and deletes it. The window is declared after the
        // fixture, so it goes first, and the screen with it, before the model.
        ReviewScreen& screen = *new ReviewScreen(*fixture.model, &window);
        // The window has no layout, so the size given here is set by hand and stays independent of
        // the window's own 1200 pixels.
        screen.setGeometry(0, 0, 560, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settleLayouts();
        // Gives a widget's frame in the screen's coordinates. Widgets with different parents have
        // positions that cannot be compared until they are mapped to one common ancestor.
        const auto within = [&screen](const QWidget& widget) {
            return QRect(widget.mapTo(&screen, QPoint(0, 0)), widget.size());
        };
        ClassTabs& tabs = screen.classTabs();
        // A default QRect has its left at 0 and its right at -1, so the first tab passes the order
        // check below with any left edge inside the screen.
        QRect last;
        for (int position = 0; position < ClassTabs::count; ++position) {
            const ClassTab& tab = tabs.tab(position);
            SCOPED_TRACE(tab.text().toStdString());
            const QRect frame = within(tab);
            EXPECT_TRUE(screen.rect().contains(frame));
            // QRect::right() is left + width - 1: a tab at 0 that is 180 wide has its right at
            // 179, and the next tab must not start before that.
            EXPECT_GE(frame.left(), last.right());
            last = frame;
            // The title counts as whole when its rectangle is at least as wide as the text drawn
            // in the strong body font, which leaves no need to elide it.
            EXPECT_GE(tab.titleRect().width(), QFontMetrics(Theme::bodyStrongFont()).horizontalAdvance(tab.text()));
            EXPECT_GE(tab.hintRect().left(), 0);
        }
        const QRect button = within(screen.deleteRecommendedButton());
        EXPECT_TRUE(screen.rect().contains(button));
        // Narrow, the button only has to be clear of the tabs; the wide check further down is the
        // one that demands a shared row.
        EXPECT_FALSE(button.intersects(within(tabs)));

        screen.setGeometry(0, 0, 1200, 500);
        settleLayouts();
        // Equal vertical centres mean one row: had the button stayed under the tabs after the
        // screen widened, its centre would be lower.
        EXPECT_EQ(within(screen.deleteRecommendedButton()).center().y(), within(tabs).center().y());
    }
}

// Table test: each case arranges a fresh screen, then the button must either be disabled with a
// tooltip that gives the reason, or enabled with its usual help text.
TEST(ReviewScreenTest, DeleteRecommendedSaysWhyItCannotRunAndFollowsTheModel) {
    struct Case {
        const char* name;
        std::function<void(ScreenFixture&)> arrange;
        std::optional<std::string> tooltip;  // none: enabled, with its help text
    };
    // Holds the start of the expected tooltip, not all of it, since the check below compares
    // prefixes.
    const std::string settingsText = "Tide Well could not read its settings, so it scans and removes nothing";
    const std::vector<Case> cases = {
        {"no scan yet", [](ScreenFixture&) {}, "Available once a scan has finished"},
        {"a paused scan with a recommended item",
         [](ScreenFixture& f) {
             testing::addToResults(f.model, {{.name = "cache", .recommended = true}});
             // A recommended item is already in the results here, so the scan state alone accounts
             // for the disabled button.
             testAccess(f.model).setScanState(State::paused);
         },
         "Available once a scan has finished"},
        {"cancelled", [](ScreenFixture& f) { testAccess(f.model).setScanState(State::cancelled); },
         "Available once a scan has finished"},
        {"finished with nothing", [](ScreenFixture& f) { testAccess(f.model).setScanState(State::finished); },
         "No recommended items, and nothing selected"},
        {"finished with a recommended item",
         [](ScreenFixture& f) {
             testing::addToResults(f.model, {{.name = "cache", .recommended = true}});
             testAccess(f.model).setScanState(State::finished);
         },
         std::nullopt},
        {"recommended items all held by the cleanup brake",
         [](ScreenFixture& f) {
             testing::addToResults(f.model, {{.name = "cache", .recommended = true}});
             testAccess(f.model).setScanState(State::finished);
             // The item stays in the results and stays recommended, but a brake on everything
             // takes it out of what the button could delete, so the reason reads as if nothing
             // were recommended.
             f.fixture.brake->setBrake(CleanupBrake{L::cleanupBrake::wholeReason(), {}});
         },
         "No recommended items, and nothing selected"},
        {"a hand-picked selection and nothing recommended",
         [](ScreenFixture& f) {
             const auto picked = testing::addToResults(f.model, {{.name = "cache"}});
             testAccess(f.model).setScanState(State::finished);
             // Nothing is recommended in this case, so the button is enabled by the selection
             // alone.
             f.model.toggleSelection(picked.front());
         },
         std::nullopt},
        {"a plan open",
         [](ScreenFixture& f) {
             // With no results, a finished scan would give the reason "No recommended items, and
             // nothing selected". Expecting the plan's text instead shows that an open plan is
             // reported first.
             testAccess(f.model).setScanState(State::finished);
             testAccess(f.model).setFlow(PlanFlow{PlanFlow::Preparing{}});
         },
         "A plan is already open"},
        {"settings and Always keep list unreadable",
         [](ScreenFixture& f) {
             testing::addToResults(f.model, {{.name = "cache", .recommended = true}});
             testAccess(f.model).setScanState(State::finished);
             // Both problems are set on a model that could otherwise delete its recommended item.
             // The expected text is the one about settings, so that problem outranks the
             // unreadable list.
             testAccess(f.model).setExclusionProblem(L::model::exclusionsUnreadable());
             testAccess(f.model).setSettingsProblem(L::model::settingsUnreadable());
         },
         settingsText},
    };
    for (const Case& test : cases) {
        // Built anew in each round, so a brake, an open plan or a selection from one case cannot
        // reach the next.
        ScreenFixture f;
        test.arrange(f);
        ThemedButton& button = f.screen.deleteRecommendedButton();
        EXPECT_EQ(button.text(), "Delete Recommended");
        // An empty optional means enabled. For example, the finished scan with a recommended item
        // has nullopt, so !test.tooltip is true and the button must be enabled.
        EXPECT_EQ(button.isEnabled(), !test.tooltip) << test.name;
        const std::string tooltip = button.toolTip().toStdString();
        if (test.tooltip) {
            // rfind with position 0 can match only at the very start, so this is a "starts with"
            // test: the tooltip may go on after the expected text.
            EXPECT_EQ(tooltip.rfind(*test.tooltip, 0), 0U) << test.name << ": " << tooltip;
        } else {
            EXPECT_EQ(tooltip, L::roomfind::deleteRecommendedHelp().english) << test.name;
        }
    }
}

// Follows one click through to the model: the button first selects, then opens a plan on that
// selection, and the open plan in turn disables the button.
TEST(ReviewScreenTest, DeleteRecommendedSelectsTheRecommendedAndOpensThePlan) {
    ScreenFixture f;
    // The second item is not recommended. It is there so that a click that selected everything
    // would fail the exact comparison of the selection below.
    const auto found = testing::addToResults(f.model, {{.name = "cache", .recommended = true}, {.name = "letters"}});
    testAccess(f.model).setScanState(State::finished);
    QTest::mouseClick(&f.screen.deleteRecommendedButton(), Qt::LeftButton);
    EXPECT_EQ(f.model.selection().selected, (std::set<CandidateID>{found.front().id}));
    // QTest::mouseClick delivers the press and release before it returns, so the flow is checked
    // without a wait.
    EXPECT_TRUE(f.model.flow().has_value());
    EXPECT_FALSE(f.screen.deleteRecommendedButton().isEnabled());
}

// Two ways to empty the search differ in focus: the clear button keeps it in the field, so typing
// can go on, while Escape gives it up.
TEST(ReviewScreenTest, EscapeClearsTheSearchAndLeavesTheFieldWhileClearingKeepsTheFocus) {
    ScreenFixture f;
    SearchField& search = f.screen.resultsBar().searchField();
    EXPECT_EQ(search.field().placeholderText(), "Search candidates");
    EXPECT_EQ(search.field().accessibleName(), "Search candidates");
    EXPECT_EQ(search.toolTip(), "Search by name, path or owner (Ctrl+F)");
    EXPECT_FALSE(search.clearButton().isVisible());

    // The request goes through the model, as a shortcut elsewhere in the window would send it.
    // Focus depends on the window system making the window active, hence the wait; 30 seconds is
    // the limit, not the usual time.
    f.model.focusSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.field().hasFocus(); }, 30'000));
    QTest::keyClicks(&search.field(), "cache");
    EXPECT_EQ(f.model.search(), "cache");
    EXPECT_TRUE(search.clearButton().isVisible());
    EXPECT_EQ(search.clearButton().accessibleName(), "Clear the search");

    QTest::mouseClick(&search.clearButton(), Qt::LeftButton);
    EXPECT_EQ(f.model.search(), "");
    EXPECT_TRUE(search.field().hasFocus()) << "the clear button leaves the focus where it is";
    EXPECT_FALSE(search.clearButton().isVisible());

    // Typed without asking for focus again, which relies on the field having kept it through the
    // click on the clear button.
    QTest::keyClicks(&search.field(), "node");
    QTest::keyClick(&search.field(), Qt::Key_Escape);
    EXPECT_EQ(search.text(), "");
    EXPECT_EQ(f.model.search(), "");
    EXPECT_FALSE(search.field().hasFocus());

    // The other direction: a search set on the model must appear in the field, which no longer has
    // the focus.
    f.model.setSearch("typed elsewhere");
    EXPECT_EQ(search.text(), "typed elsewhere");
}

// Walks one screen through its states in order, each step building on the last: no scan, scanning,
// results in two groups, expansion changes, and a search that hides them all.
TEST(ReviewScreenTest, TheEmptyViewGivesWayToTheTableAndTheGroupButtonsFollowTheGroups) {
    ScreenFixture f;
    ResultsBar& bar = f.screen.resultsBar();
    EmptyResults& empty = f.screen.emptyResults();
    ASSERT_TRUE(f.screen.showsEmptyResults());
    EXPECT_EQ(empty.symbol().symbol(), "internaldrive");
    EXPECT_EQ(empty.text(), "No results yet.");
    EXPECT_TRUE(empty.scanNowButton().isVisible());
    EXPECT_FALSE(bar.collapseAllButton().isEnabled());
    EXPECT_FALSE(bar.expandAllButton().isEnabled());

    // A paused scan shows the same symbol and text as a running one, and neither offers Scan Now,
    // since a scan is already under way.
    for (const State state : {State::scanning, State::paused}) {
        testAccess(f.model).setScanState(state);
        EXPECT_EQ(empty.symbol().symbol(), "circle.dotted");
        EXPECT_EQ(empty.text(), "Scanning… results appear here as they are found.");
        EXPECT_FALSE(empty.scanNowButton().isVisible());
    }

    // The two items come from different sources, so they make two groups, which the row count
    // below waits for.
    testing::addToResults(f.model, {{.name = "Cache"}, {.name = "node_modules", .source = "projectEnvironments"}});
    EXPECT_FALSE(f.screen.showsEmptyResults());
    // The buttons follow the table's groups, which a scan's batches rebuild at most ten times a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.screen.table().model()->rowCount() == 2; }, 30'000));
    // True with no exceptions opens every group. Nothing is left to expand, so only Collapse All
    // is enabled; the click then leaves false with no exceptions, the mirror case.
    f.model.setExpansion(GroupExpansion{true, {}});
    EXPECT_TRUE(bar.collapseAllButton().isEnabled());
    EXPECT_FALSE(bar.expandAllButton().isEnabled());
    QTest::mouseClick(&bar.collapseAllButton(), Qt::LeftButton);
    EXPECT_EQ(f.model.expansion(), (GroupExpansion{false, {}}));
    EXPECT_FALSE(bar.collapseAllButton().isEnabled());
    EXPECT_TRUE(bar.expandAllButton().isEnabled());
    // Starts from the collapsed state and opens one group of the two. One can be closed and the
    // other opened, so both buttons have something to do.
    GroupExpansion oneOpen = f.model.expansion();
    oneOpen.set("provider:browserCaches", true);
    f.model.setExpansion(oneOpen);
    EXPECT_TRUE(bar.collapseAllButton().isEnabled());
    EXPECT_TRUE(bar.expandAllButton().isEnabled());

    // A search that hides every candidate shows an empty table, not the empty view.
    f.model.setSearch("nothing matches this");
    EXPECT_FALSE(f.screen.showsEmptyResults());
    // The top level of the model holds groups, and a group without a match has no row. With no
    // groups shown both buttons are disabled, even though the expansion still names an open one.
    EXPECT_EQ(f.screen.table().model()->rowCount(), 0);
    EXPECT_FALSE(bar.collapseAllButton().isEnabled());
    EXPECT_FALSE(bar.expandAllButton().isEnabled());
}

// Sets each cause on the model or the brake and checks the notice or banner that should explain
// it, including which one wins when two causes hold at once.
TEST(ReviewScreenTest, NoticesExplainWhatIsPausedAndTheInspectorFollowsTheModel) {
    ScreenFixture f;
    PausedNotice& notice = f.screen.pausedNotice();
    CleanupBrakeBanner& banner = f.screen.brakeBanner();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(banner.isVisible());

    testAccess(f.model).setExclusionProblem(L::model::exclusionsUnreadable());
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.label().text().toStdString(), L::roomfind::pausedNoticeExclusions().english);
    // The button leads to where the problem belongs: the unreadable list opens protection, and
    // unreadable settings, further down, open scope.
    QTest::mouseClick(&notice.button(), Qt::LeftButton);
    EXPECT_EQ(f.model.sidebar(), SidebarItem::protection);
    // The list's problem is still set, so the changed text shows that the settings come first when
    // both are unreadable.
    testAccess(f.model).setSettingsProblem(L::model::settingsUnreadable());
    EXPECT_EQ(notice.label().text().toStdString(), L::roomfind::pausedNoticeSettings().english);
    QTest::mouseClick(&notice.button(), Qt::LeftButton);
    EXPECT_EQ(f.model.sidebar(), SidebarItem::scope);
    testAccess(f.model).setSettingsProblem(std::nullopt);
    testAccess(f.model).setExclusionProblem(std::nullopt);
    EXPECT_FALSE(notice.isVisible());

    struct BrakeCase {
        CleanupBrake brake;
        std::string banner;  // empty: hidden
    };
    // The order of cases matters at the end: the last one lifts a brake that is on, so it proves
    // the banner hides again. Before it, a whole brake hides the mention of its one source, a
    // single source is named, and two sources get the general text.
    for (const BrakeCase& test : std::vector<BrakeCase>{
             {{L::cleanupBrake::wholeReason(), {{"docker", L::cleanupBrake::sourceReason()}}},
              L::cleanupBrake::bannerWhole().english},
             {{std::nullopt, {{"docker", L::cleanupBrake::sourceReason()}}},
              "Cleaning is paused for Docker while a problem is checked. Scanning, reports and Put Back still work."},
             {{std::nullopt, {{"docker", L::cleanupBrake::sourceReason()}, {"trash", L::cleanupBrake::sourceReason()}}},
              L::cleanupBrake::bannerSources().english},
             {{}, ""},
         }) {
        f.fixture.brake->setBrake(test.brake);
        EXPECT_EQ(banner.isVisible(), !test.banner.empty()) << test.banner;
        if (!test.banner.empty()) {
            EXPECT_EQ(banner.label().text().toStdString(), test.banner);
        }
    }

    EXPECT_TRUE(f.screen.inspector().isVisible());
    f.model.setShowInspector(false);
    EXPECT_FALSE(f.screen.inspector().isVisible());
    f.model.setShowInspector(true);
    // Checked after hiding and showing again, so the pane must come back at a width within its
    // limits and not collapsed.
    EXPECT_GE(f.screen.inspector().width(), ReviewScreen::inspectorMinimumWidth);
    EXPECT_LE(f.screen.inspector().width(), ReviewScreen::inspectorMaximumWidth);
}

// Runs the keyboard and accessibility check over the whole main window, because it covers the
// sidebar and pill as well as the screen.
TEST(ReviewScreenTest, TheMainWindowShowsTheReviewReachableByKeyboardInBothLanguages) {
    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto* screen = dynamic_cast<ReviewScreen*>(&window.currentScreen());
        // The pointer form of dynamic_cast gives null when another screen is current, so the test
        // stops here with a failure and does not go on to use it.
        ASSERT_NE(screen, nullptr);
        testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}});
        // The inspector shows the focused group, as it does once the table has had the focus.
        shell.model().setFocused(shell.model().groups(true).front().id);
        // Finished, everything enabled; then scanning, with the pill's Pause and Cancel.
        for (const State state : {State::finished, State::scanning}) {
            testAccess(shell.model()).setScanState(state);
            // The helper returns its findings as text, so comparing with an empty list prints each
            // problem when the check fails.
            EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{}) << language;
        }
    }
}

// At the smaller window size, with the inspector open and so many rows that the table scrolls,
// every size and every group's status shows whole in both languages and nothing scrolls
// sideways. Texts are measured as they are elided, to the fraction of a pixel. The Name column
// keeps its least width of 200: the side panes give way first (the inspector under its own
// minimum only once the sidebar is at its least width), and the sidebar's capsules stay whole.
TEST(ReviewScreenTest, SizesAndGroupStatusesShowWholeInTheSmallerWindowWithTheInspector) {
    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        // Sizes of different magnitude give cells of different text length: 1,250,000,000 bytes
        // and 500 here, and a partial measurement of 999 further down.
        std::vector<testing::ReviewRow> rows{
            {.name = "Recommended cache", .bytes = 1'250'000'000, .recommended = true},
            {.name = "overlap", .source = "largeLocations", .bytes = 500, .information = true}};
        // With these 16 the table holds 19 candidates, 2 + 16 + 1, plus a row for each group,
        // enough to need the vertical scroll bar that narrows the columns.
        for (int index = 0; index < 16; ++index) rows.push_back({.name = "log " + std::to_string(index)});
        testing::addToResults(model, rows);
        Candidate partial = testing::reviewCandidate({.name = "Half measured", .source = "installers"});
        // The size is replaced by hand to get a partial basis, whose text the size column must
        // also show whole.
        partial.size = SizeMeasurement{.logical = ByteCount{999}, .basis = SizeBasis::partial};
        model.updateResults([&](ScanResults& results) { results.update(partial); });
        // Closed groups would leave the candidates out of view, and the table too short to scroll.
        model.setExpansion(GroupExpansion{true, {}});
        model.setShowInspector(true);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        window.resize(1200, 680);
        ASSERT_TRUE(testing::waitForTablesToCatchUp(window));
        CandidateTable& table = dynamic_cast<ReviewScreen&>(window.currentScreen()).table();
        // The view lays out its rows on a timer of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return table.verticalScrollBar()->isVisible(); }, 30'000));
        EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
        // Compares the width a text needs with its column's whole pixels. With a padding of 20 and
        // a text of 63.4, a column of 84 passes and one of 83 fails; rounding the text down to 63
        // would let 83 pass.
        const auto fits = [&](const QModelIndex& cell, const QFont& font, int padding) {
            const QString text = cell.data().toString();
            const qreal needed = padding + QFontMetricsF(font).horizontalAdvance(text);
            EXPECT_LE(needed, table.header()->sectionSize(cell.column())) << text.toStdString();
        };
        const CandidateTableModel& cells = table.tableModel();
        for (int group = 0; group < cells.rowCount(); ++group) {
            const QModelIndex row = cells.index(group, 0);
            // The cell width of an empty text is the room the cell takes beside its text, so it
            // serves as the padding. The same is done for sizes below.
            fits(row.siblingAtColumn(CandidateTableModel::status), Theme::captionFont(),
                 CandidateRowDelegate::statusCellWidth({}));
            // Item -1 stands for the group's own row, so its total is measured too. A group with 3
            // candidates is checked for -1, 0, 1 and 2.
            for (int item = -1; item < cells.rowCount(row); ++item) {
                const QModelIndex shown = item < 0 ? row : cells.index(item, 0, row);
                fits(shown.siblingAtColumn(CandidateTableModel::size), Theme::numberFont(),
                     CandidateRowDelegate::sizeCellWidth({}));
            }
        }
        EXPECT_GE(table.header()->sectionSize(CandidateTableModel::name), 200);
        SidebarView& sidebar = window.sidebar();
        const int inspector = dynamic_cast<ReviewScreen&>(window.currentScreen()).inspector().width();
        EXPECT_GE(inspector, ReviewScreen::inspectorLeastWidth);
        // An inspector below its usual minimum is accepted only if the sidebar has already given
        // all it can, which is what an equal width and minimum hint show.
        if (inspector < ReviewScreen::inspectorMinimumWidth) {
            EXPECT_EQ(sidebar.width(), sidebar.minimumSizeHint().width()) << inspector;
        }
        EXPECT_GE(sidebar.minimumSizeHint().width(), SidebarView::leastWidth);
        for (SidebarCapsule* capsule : {&sidebar.protectionCapsule(), &sidebar.validationCapsule()}) {
            // A hidden capsule may never have been given a size by the layout, so its width says
            // nothing.
            if (capsule->isVisible()) {
                EXPECT_GE(capsule->width(), capsule->sizeHint().width()) << capsule->text().toStdString();
            }
        }
    }
}

// Screens a person looks at: names that look like markup and Hangul names in every class, the
// inspector on one of them, and a search that matches nothing.
TEST(ReviewScreenTest, ScreenshotsOfNamesHoldingMarkupAndHangul) {
    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        testAccess(model).setScanState(State::finished);
        // The names would give themselves away if a widget took them for rich text: tags such as
        // <b> would vanish and &lt; would turn into <. They must appear letter for letter.
        const auto items = testing::addToResults(
            model,
            {{.name = "Setup <b>v2 <s>OK.dmg", .source = "installers", .bytes = 250'000'000, .recommended = true},
             {.name = "a&lt;b&gt; installer.dmg", .source = "installers", .bytes = 90'000'000},
             {.name = "설치 파일 <i>모음</i>", .itemClass = ItemClass::reviewFirst, .bytes = 40'000'000},
             {.name = "개인 백업",
              .source = "deviceBackups",
              .itemClass = ItemClass::personalData,
              .bytes = 4'000'000'000},
             {.name = "Simulator runtime", .source = "simulators", .itemClass = ItemClass::notInspected},
             {.name = "Music", .itemClass = ItemClass::protected_, .bytes = 1'000}});
        model.setExpansion(GroupExpansion{true, {}});
        model.setShowInspector(true);
        // A candidate is focused by its raw id behind "c:", which puts the first marked-up name in
        // the inspector.
        model.setFocused("c:" + items[0].id.rawValue);
        QWidget& window = shell.app->window();
        // The test has no expectation on the pictures; they are saved for a person to compare, one
        // set for each language and name.
        testing::saveScreenshots(window, language, "review-names-markup-hangul");
        model.setSearch("zzz");
        testing::saveScreenshots(window, language, "review-search-no-match");
    }
}

}  // namespace
}  // namespace qm
