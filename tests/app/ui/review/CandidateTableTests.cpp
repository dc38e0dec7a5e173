/*
 * Drives a shown CandidateTable over a fixture AppModel and checks what the view, its row model
 * and its delegate report or paint. A test usually fills the model's results, shows the table,
 * then changes the model or sends mouse, key or accessibility input. Selection, focus and
 * expansion live in the AppModel and are read back from there, while texts, marks and positions
 * come from the row model. Rebuilds of the rows are throttled, so a test that changes results
 * under a shown table mostly calls rebuild() before it reads rows. Rows are found by their string
 * id, because their numbers shift as results arrive.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include "app/model/AppModel.h"
#include "app/ui/kit/ClassStyle.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/review/CandidateRowDelegate.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/Screenshot.h"
#include "support/qt/ShownText.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using testing::ReviewRow;
using Look = CandidateTableModel::SelectionCell::Look;

// Both overrides do nothing, so a path action reached during a test has no effect outside the
// process.
struct NoPathActions final : PathActions {
    void reveal(const std::string&) override {}
    void copy(const std::string&) override {}
};

// A table on a fixture model, shown at a size where every column has its room.
struct TableFixture {
    // The localizer passes on to the FixtureModel. With the default null the language is left to
    // that fixture, and the tests that compare English wording rely on this default.
    explicit TableFixture(std::unique_ptr<Localizer> language = nullptr) : fixture(std::move(language)) {}

    AppModel& model() { return *fixture.model; }
    // Builds the view over the model as it is at this moment, so a test decides before the call
    // which results and expansion the table starts from. rows(), row() and clickCheckbox()
    // dereference the table and must not be used before it.
    CandidateTable& show() {
        table = std::make_unique<CandidateTable>(model());
        table->setPathActions(std::make_unique<NoPathActions>());
        table->resize(1000, 600);
        table->show();
        // The tester listens to the row model until the test ends. In Fatal mode a wrong signal,
        // parent or index aborts the run, so the inserts, moves and resets a test causes are also
        // checked against Qt's model contract.
        tester =
            std::make_unique<QAbstractItemModelTester>(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *table;
    }
    CandidateTableModel& rows() { return table->tableModel(); }
    // Looks the row up afresh by id, so a test calls this again after a rebuild instead of holding
    // an index whose row may have moved.
    QModelIndex row(const std::string& id, int column = 0) { return rows().indexOfRow(id).siblingAtColumn(column); }
    // An item row's id is derived from the candidate's id, while a group row's id is "provider:"
    // and its source name, so row() can look up both kinds.
    static std::string itemRow(const Candidate& candidate) { return TableRowValue::itemRowID(candidate.id); }
    // Clicks through the viewport at the place the delegate reports for the box, whatever column
    // the index is in. The row's group must be open, since the visual rectangle of a hidden row is
    // empty. The click is sent even where no box is drawn, and the stale-row test uses this to
    // show that such a click changes nothing.
    void clickCheckbox(const QModelIndex& index) {
        const QRect box = CandidateRowDelegate::checkboxRect(table->visualRect(index.siblingAtColumn(0)));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    }
    // The tooltip as a person reads it.
    QString tip(const QModelIndex& index) { return testing::shownToolTip(index.data(Qt::ToolTipRole).toString()); }

    // Members are destroyed from the last to the first: the tester goes before the table whose
    // rows it watches, and the table before the AppModel it was built on. Another order would
    // leave one of them with a dangling reference.
    testing::FixtureModel fixture;
    std::unique_ptr<CandidateTable> table;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Rows added without a source land in this group, so most tests here name no source and look under
// this id.
const std::string browserGroup = "provider:browserCaches";

TEST(CandidateTableTest, GroupsStartClosedAndFollowExpandAllWithItsExceptions) {
    TableFixture t;
    testing::addToResults(t.model(), {{.name = "a", .bytes = 10}, {.name = "b", .source = "developmentCaches"}});
    CandidateTable& table = t.show();
    // Two sources make two top-level rows; the items are children of their group and are not
    // counted here.
    ASSERT_EQ(t.rows().rowCount(), 2);
    EXPECT_FALSE(table.isExpanded(t.row(browserGroup)));

    // Expansion is a default plus a set of exceptions: {true, {}} opens all groups, and {true,
    // {browserGroup}} opens all but that one.
    GroupExpansion all = t.model().expansion();
    all.setAll(true);
    t.model().setExpansion(all);
    EXPECT_TRUE(table.isExpanded(t.row(browserGroup)));
    EXPECT_TRUE(table.isExpanded(t.row("provider:developmentCaches")));

    // Folding in the view writes back to the model. With the default set to open, the closed group
    // has to be recorded as an exception.
    table.collapse(t.row(browserGroup));
    EXPECT_EQ(t.model().expansion(), (GroupExpansion{true, {browserGroup}}));
    // A chevron click opens it again and drops the exception.
    const QRect name = table.visualRect(t.row(browserGroup, CandidateTableModel::name));
    // The chevron sits in the Name cell, so its rectangle is derived from that cell and not from
    // column 0.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, CandidateRowDelegate::chevronRect(name).center());
    EXPECT_EQ(t.model().expansion(), (GroupExpansion{true, {}}));
    // New results followed by a rebuild must leave the group open, as the model's expansion says.
    testing::addToResults(t.model(), {{.name = "c"}});
    t.rows().rebuild();
    EXPECT_TRUE(table.isExpanded(t.row(browserGroup)));
}

TEST(CandidateTableTest, ANameCellsTooltipReadsTheLocationAsItIs) {
    // The names hold tags and entities as plain characters. Qt reads tooltip text that looks like
    // markup as rich text, so an unescaped location could lose its "<b>" or turn "&lt;" into "<".
    // The text a person sees must equal the location character for character.
    for (const std::string name : {"Setup <b>v2 <s>OK.dmg", "a&lt;b&gt; installer.dmg", "설치 <i>파일</i>"}) {
        TableFixture t;
        const auto items = testing::addToResults(t.model(), {{.name = name}});
        t.model().setExpansion({true, {}});
        t.show();
        EXPECT_EQ(t.tip(t.row(TableFixture::itemRow(items[0]), CandidateTableModel::name)).toStdString(),
                  items[0].location);
    }
}

// A file name may hold line breaks: the row shows each as a space and keeps its name, path and
// owner on their own lines, drawn exactly as the same text with spaces would be.
TEST(CandidateTableTest, ALineBreakInANameShowsAsASpaceOnItsLine) {
    // Paints a whole table whose name, owner and location contain the given gap and returns the
    // viewport's picture. Each call has a fixture of its own, so two pictures can differ only
    // through the gap.
    const auto picture = [](const std::string& gap) {
        TableFixture t;
        Candidate candidate = testing::reviewCandidate(
            {.name = "node" + gap + "modules", .owner = LocalizedMessage::verbatim("my" + gap + "app")});
        candidate.location = t.model().user().homeDirectory + "/Projects/my" + gap + "app/node_modules";
        // The location is set on the finished candidate, so the candidate goes into the results
        // directly instead of through addToResults(), which takes rows.
        t.model().updateResults([&](ScanResults& results) { results.update(candidate); });
        t.model().setExpansion({true, {}});
        CandidateTable& table = t.show();
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(0);
        return table.viewport()->grab().toImage();
    };
    // Each break character becomes one space. "\r\n" is two characters and must look like two
    // spaces, while U+2028 is one character, though three bytes in UTF-8, and must look like one.
    const struct {
        std::string breaks;
        std::string spaces;
    } cases[] = {{"\n", " "}, {"\r\n", "  "}, {"\u2028", " "}};
    // The pictures are compared pixel by pixel, so a second line or a shifted glyph is enough to
    // fail. The message gives the number of spaces, since the break itself would not be readable
    // there.
    for (const auto& each : cases) EXPECT_EQ(picture(each.breaks), picture(each.spaces)) << each.spaces.size();
}

// The table paints its badges, so no label reports them cut: each badge is measured against its
// column, in both languages and in a narrow window.
TEST(CandidateTableTest, EveryClassBadgeFitsItsColumnWhateverTheWidth) {
    for (const std::string language : {"en", "ko"}) {
        TableFixture t(testing::bundleLocalizer(language));
        std::vector<ReviewRow> rows;
        for (const ItemClass itemClass : {ItemClass::recreatable, ItemClass::reviewFirst, ItemClass::personalData,
                                          ItemClass::protected_, ItemClass::notInspected}) {
            // The size before the push numbers the names item0 to item4. The names must differ,
            // because a candidate with the name of an earlier one would replace it.
            rows.push_back({.name = "item" + std::to_string(rows.size()), .itemClass = itemClass});
        }
        const auto items = testing::addToResults(t.model(), rows);
        t.model().setExpansion({true, {}});
        CandidateTable& table = t.show();
        for (const int width : {1000, 640}) {
            table.resize(width, 600);
            QTest::qWait(0);
            // Read after the events have run, so that it is the column's width for this window
            // size and not for the one before.
            const int room = table.header()->sectionSize(CandidateTableModel::itemClass);
            // A group row has no class or owner: its title takes their cells too.
            QStyleOptionViewItem option;
            option.widget = &table;
            const QModelIndex group = t.row(browserGroup, CandidateTableModel::owner);
            // The band is computed from the Owner cell, yet must start at the Name cell's left
            // edge and end at the Owner cell's right edge. A band that stopped at a cell border
            // would cut the title there.
            const QRect band = CandidateRowDelegate::groupTitleBand(option, table.visualRect(group));
            EXPECT_EQ(band.left(), table.visualRect(group.siblingAtColumn(CandidateTableModel::name)).left());
            EXPECT_EQ(band.right(), table.visualRect(group).right());
            for (const Candidate& item : items) {
                const QString label = t.model().localizer().qtext(ClassStyle::forCandidate(item).label);
                // classCellWidth() gives the width the painted label needs, and a badge that fills
                // the column exactly still fits. The failure text names the language, window width
                // and label.
                EXPECT_LE(CandidateRowDelegate::classCellWidth(label), room)
                    << language << " at " << width << ": " << label.toStdString();
            }
        }
    }
}

// A group's title runs from its Name cell over the Class and Owner cells; in a table so narrow
// that the Owner cell is out of view, its Name cell still shows the title's start.
TEST(CandidateTableTest, AGroupsTitleShowsInItsNameCellWhateverIsInView) {
    TableFixture t;
    testing::addToResults(t.model(), {{.name = "a", .bytes = 10}});
    CandidateTable& table = t.show();
    // Dark pixels of the title's ink in the Name cell, right of the group's symbol.
    const auto titleInk = [&] {
        QTest::qWait(0);
        const QImage image = table.viewport()->grab().toImage();
        const QRect name = table.visualRect(t.row(browserGroup, CandidateTableModel::name));
        // The picture is in device pixels and the cell rectangles in logical ones, so positions
        // are multiplied by the ratio: at a ratio of 2, the point x = 70 is read at pixel 140.
        const qreal scale = image.devicePixelRatio();
        int dark = 0;
        // Starting 60 pixels in leaves out the group's symbol, whose dark pixels would otherwise
        // count as title. The loop also stops at the viewport's edge, because in a narrow table
        // the cell can run past the picture.
        for (int x = name.left() + 60; x < std::min(name.right(), table.viewport()->width()); ++x) {
            for (int y = name.top(); y <= name.bottom(); ++y) {
                const QColor pixel = image.pixelColor(QPoint(x, y) * scale);
                // Lightness runs from 0 to 255, and values under 110 count as ink.
                if (pixel.lightness() < 110) ++dark;
            }
        }
        return dark;
    };
    // The limit is a floor and not an exact count, so differences in font rendering do not matter
    // as long as some text is painted.
    EXPECT_GT(titleInk(), 20) << "wide";
    table.resize(240, 600);
    const QRect owner = table.visualRect(t.row(browserGroup, CandidateTableModel::owner));
    // Proves the precondition of the narrow case. Were the Owner cell still in view, the last
    // check could pass without testing a title whose band ends outside the viewport.
    ASSERT_GE(owner.left(), table.viewport()->width()) << "the Owner cell is out of view";
    EXPECT_GT(titleInk(), 20) << "narrow";
}

TEST(CandidateTableTest, InformationGroupShowsADashItsNoteAndNoCheckbox) {
    TableFixture t;
    testing::addToResults(t.model(),
                          {{.name = "overlap", .source = "largeLocations", .bytes = 500, .information = true}});
    t.show();
    const QModelIndex group = t.row("provider:largeLocations");
    const auto* figures = t.rows().groupFigures(group);
    // Stops the test here if the row has no group figures, because the next line dereferences
    // them.
    ASSERT_NE(figures, nullptr);
    // No mark at all means that the group has no checkbox, which is different from a box that is
    // not ticked.
    EXPECT_FALSE(figures->mark.has_value());
    // The item has 500 bytes, yet the group shows a dash, because sizes that overlap would give a
    // false sum.
    EXPECT_EQ(group.siblingAtColumn(CandidateTableModel::size).data().toString(), "\u2014");
    EXPECT_EQ(t.tip(group.siblingAtColumn(CandidateTableModel::size)),
              "Information only: these sizes overlap and are not added together.");
    EXPECT_EQ(group.siblingAtColumn(CandidateTableModel::status).data().toString(), "Investigation only");
}

TEST(CandidateTableTest, HiddenFolderGroupCountsOnlyWhatMayGoAndPausedScanSaysSo) {
    TableFixture t;
    testing::addToResults(t.model(), {{.name = "leftover", .source = "hiddenHomeCleanup", .bytes = 300}});
    // The source stays listed as running for the whole test while only the scan state changes. The
    // status must follow that state: "Paused", then "Scanning…", and nothing once finished, even
    // though the source is still in the set.
    t.model().updateResults([](ScanResults& results) { results.running.insert(ProviderID("hiddenHomeCleanup")); });
    t.show();
    // Reads the cell anew on each call. No rebuild comes between the calls, so the text has to
    // follow a scan state change without one.
    const auto status = [&] {
        return t.row("provider:hiddenHomeCleanup", CandidateTableModel::status).data().toString();
    };
    // The only item is not excluded, so the excluded amount in the tooltip is zero. It is built
    // with decimalText() so that the expected text has the same number format as the tooltip.
    EXPECT_EQ(t.tip(t.row("provider:hiddenHomeCleanup", CandidateTableModel::size)),
              QString::fromStdString("What can be moved to the Trash now. " + ByteCount::zero.decimalText() +
                                     " more is excluded and not counted."));
    EXPECT_EQ(status(), "");
    testAccess(t.model()).setScanState(ModelScanState::paused);
    EXPECT_EQ(status(), "Paused");
    testAccess(t.model()).setScanState(ModelScanState::scanning);
    EXPECT_EQ(status(), "Scanning…");
    testAccess(t.model()).setScanState(ModelScanState::finished);
    EXPECT_EQ(status(), "");
}

TEST(CandidateTableTest, SelectRecommendedLinkAddsTheGroupsRecommendedItems) {
    TableFixture t;
    // Only "a" is both recommended and free to select: "b" is not recommended, and "c" is
    // recommended but protected by a decision. That is why the tooltip counts 1 and the link
    // selects one item.
    const auto items =
        testing::addToResults(t.model(), {{.name = "a", .recommended = true},
                                          {.name = "b"},
                                          {.name = "c", .recommended = true, .protectedByDecision = true}});
    CandidateTable& table = t.show();
    const QModelIndex status = t.row(browserGroup, CandidateTableModel::status);
    EXPECT_EQ(status.data().toString(), "Select recommended");
    EXPECT_EQ(t.tip(status), "Selects the 1 verified re-creatable item in this group");
    // The cast relies on the table using a CandidateRowDelegate as its item delegate; linkRect()
    // is not part of Qt's delegate interface.
    const auto* delegate = static_cast<CandidateRowDelegate*>(table.itemDelegate());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      delegate->linkRect(table.visualRect(status), status).center());
    EXPECT_EQ(t.model().selection().selected, std::set<CandidateID>{items[0].id});
    // With nothing recommended left to add, the link disappears from the cell.
    EXPECT_EQ(t.row(browserGroup, CandidateTableModel::status).data().toString(), "");
}

TEST(CandidateTableTest, GroupCheckboxSelectsWhatItMayAndClearsEverything) {
    TableFixture t;
    const auto items = testing::addToResults(
        t.model(), {{.name = "a"}, {.name = "b"}, {.name = "kept", .protectedByDecision = true}, {.name = "old"}});
    CandidateTable& table = t.show();
    // "old" is selected, then goes stale: it stays selected but no longer counts for the mark.
    t.model().toggleSelection(items[3]);
    t.model().updateResults([&](ScanResults& results) { results.stale.insert(items[3].id); });
    t.model().toggleSelection(items[0]);
    t.rows().rebuild();
    const QModelIndex group = t.row(browserGroup);
    // Only "a" and "b" count for the mark, since "kept" is protected and "old" is stale. One of
    // the two is selected, hence mixed.
    EXPECT_EQ(t.rows().groupFigures(group)->mark, CheckboxMark::mixed);

    // A click on a mixed box completes the selection: "b" joins "a", "kept" stays out, and "old"
    // remains from before.
    t.clickCheckbox(group);
    EXPECT_EQ(t.model().selection().selected, (std::set<CandidateID>{items[0].id, items[1].id, items[3].id}));
    // The mark is on although "kept" is not selected, because it weighs only the items that may be
    // selected.
    EXPECT_EQ(t.rows().groupFigures(t.row(browserGroup))->mark, CheckboxMark::on);

    // A click on a full box clears the whole group, the stale "old" included, although that item
    // did not count for the mark.
    t.clickCheckbox(t.row(browserGroup));
    EXPECT_TRUE(t.model().selection().isEmpty());
    EXPECT_EQ(table.model()->data(t.row(browserGroup), Qt::AccessibleTextRole).toString(), "Not selected");
}

TEST(CandidateTableTest, StaleSelectedRowUnticksThenSaysWhy) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "cache"}});
    t.model().setExpansion({true, {}});
    t.show();
    // The item is selected while it is still current and goes stale afterwards. The order matters,
    // because a click on a stale row that is not selected selects nothing, as the end of this test
    // shows.
    t.model().toggleSelection(items[0]);
    t.model().updateResults([&](ScanResults& results) { results.stale.insert(items[0].id); });
    t.rows().rebuild();
    const QModelIndex row = t.row(TableFixture::itemRow(items[0]));
    auto cell = t.rows().selectionCell(*t.rows().candidate(row));
    // A stale row keeps its ticked box as long as it is selected; without the box the user could
    // not take it out of the selection here.
    EXPECT_EQ(cell.look, Look::checkbox);
    EXPECT_EQ(cell.mark, CheckboxMark::on);

    t.clickCheckbox(row);
    EXPECT_TRUE(t.model().selection().isEmpty());
    // The cell is a copy of the earlier answer, so it has to be asked for again after the click.
    cell = t.rows().selectionCell(*t.rows().candidate(row));
    EXPECT_EQ(cell.look, Look::unavailable);
    EXPECT_EQ(cell.symbol, "eye.slash");
    EXPECT_EQ(t.tip(row), "From an earlier scan; rescan to select it");
    // Clicking where a box would be does nothing now.
    t.clickCheckbox(row);
    EXPECT_TRUE(t.model().selection().isEmpty());
}

TEST(CandidateTableTest, BrakedRowsShowThePauseSymbolWithTheReason) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "cache"},
                                                         {.name = "kept", .protectedByDecision = true},
                                                         {.name = "other", .source = "developmentCaches"}});
    t.model().setExpansion({true, {}});
    t.show();
    // wholeVersion is empty, so the brake holds browserCaches alone, and its message becomes both
    // tooltip and accessible text. It is set after the table is shown and no rebuild follows, so
    // the rows must react to the brake itself.
    t.fixture.brake->setBrake(CleanupBrake{
        .wholeVersion = std::nullopt,
        .sources = {{ProviderID("browserCaches"), LocalizedMessage::verbatim("Browser caches are paused")}}});
    const QModelIndex braked = t.row(TableFixture::itemRow(items[0]));
    const auto cell = t.rows().selectionCell(*t.rows().candidate(braked));
    EXPECT_EQ(cell.look, Look::brake);
    EXPECT_EQ(cell.symbol, "pause.circle");
    EXPECT_EQ(t.tip(braked), "Browser caches are paused");
    EXPECT_EQ(braked.data(Qt::AccessibleTextRole).toString(), "Browser caches are paused");
    // A protected item keeps its own symbol; another source keeps its checkbox; the group has no box.
    EXPECT_EQ(t.rows().selectionCell(*t.rows().candidate(t.row(TableFixture::itemRow(items[1])))).symbol,
              "lock.shield");
    EXPECT_EQ(t.rows().selectionCell(*t.rows().candidate(t.row(TableFixture::itemRow(items[2])))).look, Look::checkbox);
    EXPECT_FALSE(t.rows().groupFigures(t.row(browserGroup))->mark.has_value());
}

// A checkbox cell tells assistive technology it is checkable exactly while it shows a box, as the
// selection, the brake and the results change: the rows keep that flag, and a view that asks
// every row's flags on each layout asks the model nothing.
TEST(CandidateTableTest, ACheckboxCellIsCheckableExactlyWhileItShowsABox) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "cache"},
                                                         {.name = "kept", .protectedByDecision = true},
                                                         {.name = "chosen"},
                                                         {.name = "other", .source = "developmentCaches"}});
    t.model().setExpansion({true, {}});
    t.show();
    // Asks the model's flags() directly, the call through which a view learns whether a cell can
    // be ticked.
    const auto checkable = [&t](const QModelIndex& cell) {
        return t.rows().flags(cell).testFlag(Qt::ItemIsUserCheckable);
    };
    const CleanupBrake brake{
        .wholeVersion = std::nullopt,
        .sources = {{ProviderID("browserCaches"), LocalizedMessage::verbatim("Browser caches are paused")}}};
    // boxes holds one expected answer per item, in the order of items. The changes build on each
    // other, so a step starts from the state the one before it left, and the order of the steps is
    // part of the test.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<bool> boxes;
    };
    const Step steps[] = {
        {"as scanned", [] {}, {true, false, true, true}},
        {"one selected", [&] { t.model().toggleSelection(items[2]); }, {true, false, true, true}},
        // The brake also takes its source's items out of the selection.
        {"its source braked", [&] { t.fixture.brake->setBrake(brake); }, {false, false, false, true}},
        {"the brake lifted", [&] { t.fixture.brake->setBrake(std::nullopt); }, {true, false, true, true}},
        {"from an earlier scan",
         [&] {
             // The first item is not selected when it goes stale, so it loses its box at once; a
             // selected one would keep it until unticked.
             t.model().updateResults([&](ScanResults& results) { results.stale.insert(items[0].id); });
             // Runs a rebuild the throttle may still hold back, so that the flags checked below
             // belong to the new results.
             t.rows().rebuild();
         },
         {false, false, true, true}},
    };
    for (const Step& step : steps) {
        step.change();
        for (std::size_t index = 0; index < items.size(); ++index) {
            const QModelIndex row = t.row(TableFixture::itemRow(items[index]), CandidateTableModel::selection);
            // What the cell shows, worked out by selectionCell(). It is compared with the step's
            // expected value and then with the flag, so a kept flag that was not refreshed fails
            // even when the picture is right.
            const bool box = t.rows().selectionCell(*t.rows().candidate(row)).look == Look::checkbox;
            EXPECT_EQ(box, step.boxes[index]) << step.name << ": "
                                              << "item " << index;
            EXPECT_EQ(checkable(row), box) << step.name << ": "
                                           << "item " << index;
            EXPECT_FALSE(checkable(row.siblingAtColumn(CandidateTableModel::name))) << step.name;
        }
        for (const std::string& group : {browserGroup, std::string("provider:developmentCaches")}) {
            // A group is checkable exactly when its figures carry a mark. Under the brake the
            // browser group has no mark, so its flag must go too, while the other group keeps
            // both.
            EXPECT_EQ(checkable(t.row(group)), t.rows().groupFigures(t.row(group))->mark.has_value())
                << step.name << ": " << group;
        }
    }
}

// What a screen reader reads of the rows: each row's checkbox is a check box with its state,
// and its toggle ticks and clears it as Space does; the other cells are plain cells.
TEST(CandidateTableTest, AScreenReaderReadsEachRowCheckboxAsACheckBoxItCanToggle) {
    TableFixture t;
    const auto items = testing::addToResults(
        t.model(),
        {{.name = "a", .bytes = 30}, {.name = "b", .bytes = 20}, {.name = "kept", .protectedByDecision = true}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    t.model().toggleSelection(items[0]);
    // Goes through Qt's accessibility interfaces as a screen reader does, so the checks cover what
    // the view exposes and not only what the row model returns.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(tree, nullptr);
    QAccessibleTableInterface* cells = tree->tableInterface();
    ASSERT_NE(cells, nullptr);
    // One group and its three items. They all count as shown because the expansion was opened
    // before the table was.
    ASSERT_EQ(cells->rowCount(), 4);
    // Shown rows by what their name cell reads before its first comma: a name or a title.
    std::map<std::string, int> rowOf;
    for (int row = 0; row < cells->rowCount(); ++row) {
        // Rows are found by the name they read out, so the checks below do not depend on the sort
        // order.
        rowOf[cells->cellAt(row, CandidateTableModel::name)->text(QAccessible::Name).section(',', 0, 0).toStdString()] =
            row;
    }
    // Guards the lookups below: at() throws for a name that is not in the map.
    ASSERT_TRUE(rowOf.count("a") && rowOf.count("b") && rowOf.count("kept")) << rowOf.size();
    const auto box = [&](const std::string& name) {
        // An empty name means the group, which is row 0 with its items below it.
        return cells->cellAt(name.empty() ? 0 : rowOf.at(name), CandidateTableModel::selection);
    };
    struct Case {
        std::string row;
        bool checkable, checked, mixed;
    };
    // Checks role, state and offered action together. A cell with a box must be a CheckBox that
    // offers the toggle, and one without must be a TreeItem that does not. Cells are fetched again
    // on each call, so no interface is held across a change.
    const auto expectBoxes = [&](const char* when, const std::vector<Case>& cases) {
        for (const Case& expected : cases) {
            QAccessibleInterface* cell = box(expected.row);
            SCOPED_TRACE(std::string(when) + ": row " + (expected.row.empty() ? "group" : expected.row));
            EXPECT_EQ(cell->role(), expected.checkable ? QAccessible::CheckBox : QAccessible::TreeItem);
            EXPECT_EQ(cell->state().checkable, expected.checkable);
            EXPECT_EQ(cell->state().checked, expected.checked);
            EXPECT_EQ(cell->state().checkStateMixed, expected.mixed);
            EXPECT_EQ(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()),
                      expected.checkable);
        }
    };
    // One of the two selectable items is ticked, so the group reports mixed and not checked.
    // "kept" has no box and therefore none of the three states.
    expectBoxes(
        "one ticked",
        {{"", true, false, true}, {"a", true, true, false}, {"b", true, false, false}, {"kept", false, false, false}});

    // The action must reach the AppModel's selection, not merely change the state the cell
    // reports.
    box("b")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(t.model().selection().selected, (std::set<CandidateID>{items[0].id, items[1].id}));
    expectBoxes("both ticked", {{"", true, true, false}, {"b", true, true, false}});
    // The group is fully ticked by now, so its toggle clears it, just as a click on a full box
    // does.
    box("")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(t.model().selection().isEmpty());
    expectBoxes("the group cleared", {{"", true, false, false}, {"a", true, false, false}});

    // A name cell is a plain cell of its row and column, found again by its number.
    QAccessibleInterface* name = cells->cellAt(rowOf.at("b"), CandidateTableModel::name);
    EXPECT_EQ(name->role(), QAccessible::TreeItem);
    EXPECT_FALSE(name->state().checkable);
    EXPECT_EQ(name->tableCellInterface()->rowIndex(), rowOf.at("b"));
    EXPECT_EQ(name->tableCellInterface()->columnIndex(), CandidateTableModel::name);
    EXPECT_EQ(name->tableCellInterface()->table(), tree);
    // A round trip through the child numbers: a wrong offset in either direction, for example one
    // that forgot the header cells, would return a neighbouring cell.
    EXPECT_EQ(tree->child(tree->indexOfChild(name)), name);
    // The header cells come first in the numbering, so a child number below the column count is
    // the header of that column.
    EXPECT_EQ(tree->child(CandidateTableModel::size)->role(), QAccessible::ColumnHeader);

    t.model().setExpansion({false, {}});
    EXPECT_EQ(cells->rowCount(), 1);
    // One header row and one group row, each with a cell per column, make twice the column count.
    // The cells of the folded items must no longer be counted.
    EXPECT_EQ(tree->childCount(), 2 * CandidateTableModel::columns);
}

TEST(CandidateTableTest, KeyboardTicksMovesAndFolds) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "big", .bytes = 20}, {.name = "small", .bytes = 10}});
    CandidateTable& table = t.show();
    table.setFocus();
    // Sets the row the keys start from. Otherwise the first key would act on whichever row
    // happened to be current.
    t.model().setFocused(browserGroup);
    // Right opens a closed group and leaves the focus on it, so the next Down enters its items.
    QTest::keyClick(&table, Qt::Key_Right);
    EXPECT_TRUE(t.model().expansion().isExpanded(browserGroup));
    // Larger sizes come first by default, so the row below the group is "big" with 20 bytes, which
    // is items[0].
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(t.model().focused(), TableFixture::itemRow(items[0]));
    QTest::keyClick(&table, Qt::Key_Space);
    EXPECT_TRUE(t.model().selection().contains(items[0].id));
    // Left on an item goes to its group and folds nothing; the second Left, now on the open group,
    // closes it.
    QTest::keyClick(&table, Qt::Key_Left);
    EXPECT_EQ(t.model().focused(), browserGroup);
    QTest::keyClick(&table, Qt::Key_Left);
    EXPECT_FALSE(t.model().expansion().isExpanded(browserGroup));
}

// Qt makes the first row current when the table takes the keyboard focus (after Expand All, or
// when the window is shown again); nobody chose it, so the inspector must not explain it.
// The current row's ring is drawn cell by cell; a cell that clips what it draws must not clip
// the ring's part too.
TEST(CandidateTableTest, TheFocusRingRunsUnbrokenAlongTheCurrentRow) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "big", .bytes = 20}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    table.setFocus();
    // The window system may grant the focus only after a while. The wait ends as soon as it is
    // there and gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.hasFocus(); }, 30'000));
    t.model().setFocused(TableFixture::itemRow(items[0]));
    const QRect row = table.visualRect(t.row(TableFixture::itemRow(items[0])));
    const QImage image = table.viewport()->grab().toImage();
    // The ring's top and bottom lines as the row's first cell shows them, between its two ends.
    const int end = 2;
    // The colours are sampled from the middle of the first cell and not written down, so the check
    // does not depend on a theme or accent colour.
    const QColor top = image.pixelColor(row.center().x(), row.top());
    const QColor bottom = image.pixelColor(row.center().x(), row.bottom());
    std::vector<int> gaps;
    // The header's length is the sum of its column widths, so the scan crosses the borders between
    // cells, where a clipped ring would break. The outermost 2 pixels at each end are left out.
    for (int x = end; x < table.header()->length() - end; ++x) {
        if (image.pixelColor(x, row.top()) != top || image.pixelColor(x, row.bottom()) != bottom) gaps.push_back(x);
    }
    // Comparing the whole list makes a failure print the x positions at which the ring is broken.
    EXPECT_EQ(gaps, std::vector<int>{});
}

TEST(CandidateTableTest, OnlyTheUsersSelectionMovesTheFocus) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "big", .bytes = 20}});
    CandidateTable& table = t.show();
    t.model().setExpansion({true, {}});
    // A focus event sent by hand makes the view pick a current row without waiting for the window
    // system.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&table, &focusIn);
    ASSERT_TRUE(table.currentIndex().isValid());
    // The view's current row and the model's focus are separate: the first is set here, while the
    // second stays empty until the user acts.
    EXPECT_EQ(t.model().focused(), std::nullopt);

    // Clicking the row Qt made current selects it, and so focuses it.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.currentIndex()).center());
    EXPECT_EQ(t.model().focused(), t.rows().rowValue(table.currentIndex()).id);
}

TEST(CandidateTableTest, ASearchThatHidesEveryRowSaysSoAndTheFocusFollows) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "chrome"}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    t.model().setFocused(TableFixture::itemRow(items[0]));
    // Returns the text of the first visible label inside the viewport, or an empty string if none
    // is visible, so a hidden message counts as no message.
    const auto noMatch = [&] {
        for (QLabel* label : table.viewport()->findChildren<QLabel*>()) {
            if (label->isVisible()) return label->text().toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(noMatch(), "");
    t.model().setSearch("zzz");
    t.rows().rebuild();
    EXPECT_EQ(t.rows().rowCount(), 0);
    EXPECT_EQ(noMatch(), "No items match the search and the chosen class.");
    // The focused row is no longer shown, so the model drops its focus instead of pointing at a
    // row nobody can see.
    EXPECT_EQ(t.model().focused(), std::nullopt);
    // Clearing the search brings the row back, and the message must go away again.
    t.model().setSearch("");
    t.rows().rebuild();
    EXPECT_EQ(noMatch(), "");
}

TEST(CandidateTableTest, RebuildsKeepFocusAndScrollAndBatchesAreThrottled) {
    TableFixture t;
    std::vector<ReviewRow> rows;
    // The sizes fall from 1000 to 801 without a repeat, so the size order is the number order and
    // item150 has a definite place among the rows.
    for (int n = 0; n < 200; ++n) rows.push_back({.name = "item" + std::to_string(n), .bytes = 1000u - n});
    const auto items = testing::addToResults(t.model(), rows);
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    t.model().setFocused(TableFixture::itemRow(items[150]));
    table.verticalScrollBar()->setValue(120 * CandidateRowDelegate::rowHeight);
    const QModelIndex top = table.indexAt(QPoint(0, 0));
    // The top row is remembered by id, because new rows above it would change its number.
    const std::string topID = t.rows().rowValue(top).id;

    // A rebuild still pending from the set-up is done now, and a whole interval passes before the
    // batches (however late the timers fire), so the first of them shows at once and only theirs
    // are counted.
    t.rows().rebuild();
    QTest::qWait(CandidateTableModel::rebuildIntervalMs + 10);
    // The spies start only after the set-up has settled, so their counts cover the twenty batches
    // alone.
    QSignalSpy rebuilds(&t.rows(), &CandidateTableModel::rebuilt);
    QSignalSpy resets(&t.rows(), &QAbstractItemModel::modelReset);
    QElapsedTimer sending;
    sending.start();
    for (int batch = 0; batch < 20; ++batch)
        testing::addToResults(t.model(), {{.name = "new" + std::to_string(batch)}});
    // The first batch shows at once, the rest at most once per interval, and the last one shows.
    const auto allowed = [&] { return 1 + sending.elapsed() / CandidateTableModel::rebuildIntervalMs; };
    EXPECT_GE(rebuilds.count(), 1);
    EXPECT_LE(rebuilds.count(), allowed());
    // The 200 first items and the 20 batches of one make 220. Reaching that number shows that the
    // last batch was not lost to the throttle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.rows().rowCount(t.row(browserGroup)) == 220; }, 30'000));
    // The limit is worked out again here, since it has grown with the time spent waiting.
    EXPECT_LE(rebuilds.count(), allowed());
    // Rows that only arrive are inserted: the view is never reset under the user.
    EXPECT_EQ(resets.count(), 0);

    // Current row, top row and model focus are compared by id: the inserts may change row numbers,
    // but the user must stay at the same items.
    EXPECT_EQ(t.rows().rowValue(table.currentIndex()).id, TableFixture::itemRow(items[150]));
    EXPECT_EQ(t.rows().rowValue(table.indexAt(QPoint(0, 0))).id, topID);
    EXPECT_EQ(t.model().focused(), TableFixture::itemRow(items[150]));
}

TEST(CandidateTableTest, ANewSourceSlotsInBetweenAndAGoneRowResetsKeepingThePlace) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "chrome", .bytes = 9},
                                                         {.name = "derived", .source = "developmentCaches", .bytes = 5},
                                                         {.name = "npm", .source = "developmentCaches", .bytes = 7}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    t.model().setFocused(TableFixture::itemRow(items[1]));
    QSignalSpy resets(&t.rows(), &QAbstractItemModel::modelReset);
    const auto groupIDs = [&] {
        std::vector<std::string> ids;
        for (int row = 0; row < t.rows().rowCount(); ++row) ids.push_back(t.rows().rowValue(t.rows().index(row, 0)).id);
        return ids;
    };

    // The installers come between the browsers and the developer caches in source order; the
    // rows below keep their group, and the view its focus and open groups.
    const auto installer = testing::addToResults(t.model(), {{.name = "setup", .source = "installers"}});
    t.rows().rebuild();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(groupIDs(),
              (std::vector<std::string>{browserGroup, "provider:installers", "provider:developmentCaches"}));
    const QModelIndex focused = t.row(TableFixture::itemRow(items[1]));
    // The group was at row 1 until the installers were inserted before it. The item's parent must
    // report the new number, or lookups through the parent would reach the wrong group.
    EXPECT_EQ(focused.parent().row(), 2);
    EXPECT_EQ(t.rows().candidate(focused)->id, items[1].id);
    EXPECT_EQ(t.rows().rowValue(table.currentIndex()).id, TableFixture::itemRow(items[1]));
    EXPECT_TRUE(table.isExpanded(t.row("provider:installers")));
    EXPECT_EQ(t.rows().candidate(t.row(TableFixture::itemRow(installer[0])))->id, installer[0].id);

    // A larger size moves a row within its group in place; the focus follows it.
    Candidate grown = items[1];
    // 70 bytes overtake the 7 of "npm", so "derived" goes from the second row of its group to the
    // first.
    grown.size.allocated = ByteCount{70};
    t.model().updateResults([&](ScanResults& results) { results.update(grown); });
    t.rows().rebuild();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(t.row(TableFixture::itemRow(items[1])).row(), 0);
    EXPECT_EQ(t.rows().rowValue(table.currentIndex()).id, TableFixture::itemRow(items[1]));

    // A row that goes takes a reset; the groups stay open and the focus stays.
    t.model().updateResults([&](ScanResults& results) { results.remove({items[2].id}); });
    t.rows().rebuild();
    // The insert and the move above left the count at 0, so this one reset belongs to the removal.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(t.rows().rowCount(t.row("provider:developmentCaches")), 1);
    EXPECT_TRUE(table.isExpanded(t.row("provider:developmentCaches")));
    EXPECT_EQ(t.rows().rowValue(table.currentIndex()).id, TableFixture::itemRow(items[1]));
}

// The rows as the table holds them: each group's id and figures, then its items in order.
std::vector<std::string> layoutOf(const CandidateTableModel& rows) {
    std::vector<std::string> lines;
    for (int position = 0; position < rows.rowCount(); ++position) {
        const QModelIndex group = rows.index(position, 0);
        const CandidateTableModel::GroupFigures& figures = *rows.groupFigures(group);
        lines.push_back(rows.rowValue(group).id + " " + figures.sizeText + " items " +
                        std::to_string(figures.itemCount) + " bytes " + std::to_string(figures.eligibleBytes) +
                        " mark " + (figures.mark ? std::to_string(static_cast<int>(*figures.mark)) : "none") +
                        " recommended " + std::to_string(figures.recommendedToAdd) + " note " +
                        (figures.note ? figures.note->english.str() : "none"));
        for (int item = 0; item < rows.rowCount(group); ++item) {
            lines.push_back("  " + rows.rowValue(rows.index(item, 0, group)).id);
        }
    }
    return lines;
}

TEST(CandidateTableTest, BatchesPlacedInPartLayOutAndCountAsARebuildFromScratch) {
    using Sort = CandidateTableModel::Sort;
    // Both keys run in both directions, because the place at which a new item belongs in its group
    // depends on the order in force.
    for (const Sort sort : {Sort{RowOrder::Key::size, false}, Sort{RowOrder::Key::size, true},
                            Sort{RowOrder::Key::name, true}, Sort{RowOrder::Key::name, false}}) {
        SCOPED_TRACE(std::string(sort.key == RowOrder::Key::name ? "name" : "size") +
                     (sort.ascending ? " ascending" : " descending"));
        TableFixture t;
        testing::addToResults(t.model(), {{.name = "a-cache", .bytes = 5, .recommended = true},
                                          {.name = "b-cache", .bytes = 50},
                                          {.name = "c-derived", .source = "developmentCaches", .bytes = 7}});
        t.model().setExpansion({true, {}});
        t.show();
        t.rows().setSort(sort);
        // A candidate's id follows from its name here, so a second candidate built with the same
        // name yields the id to select. One selected item gives the marks and recommended counts
        // something to reflect.
        testAccess(t.model()).setSelection(SelectionModel{{testing::reviewCandidate({.name = "a-cache"}).id}});
        QSignalSpy resets(&t.rows(), &QAbstractItemModel::modelReset);
        // Brings the long-lived rows up to date, then lets a new model lay out the same results in
        // one go and compares the two. The new model needs the same sort, or the orders would
        // differ for no fault of the placement.
        const auto matchesFreshRows = [&] {
            t.rows().rebuild();
            CandidateTableModel fresh(t.model());
            fresh.setSort(sort);
            EXPECT_EQ(layoutOf(t.rows()), layoutOf(fresh));
        };

        // New items in the middle of a group, a new group between two, and a hidden-folder
        // review source whose protected item is counted apart.
        testing::addToResults(
            t.model(),
            {{.name = "d-cache", .bytes = 20, .recommended = true},
             {.name = "e-setup", .source = "installers", .bytes = 3},
             {.name = "f-hidden", .source = "hiddenHomeCleanup", .bytes = 9, .priority = Priority::reviewFirst},
             {.name = "g-hidden", .source = "hiddenHomeCleanup", .bytes = 4, .protectedByDecision = true}});
        matchesFreshRows();
        // A row replaced in place moves to its new place and its group's sums follow.
        testing::addToResults(t.model(), {{.name = "b-cache", .bytes = 1, .recommended = true}});
        matchesFreshRows();
        // Checked before the next step, since a row that changes its group may cause a reset.
        EXPECT_EQ(resets.count(), 0);
        // A row that changes its source leaves its group: the rows are built again.
        testing::addToResults(t.model(), {{.name = "a-cache", .source = "installers", .bytes = 6}});
        matchesFreshRows();
    }
}

TEST(CandidateTableTest, ItemRowsOfferTheRowMenuAndGroupRowsNone) {
    TableFixture t;
    const auto items = testing::addToResults(t.model(), {{.name = "cache"}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    const QRect group = table.visualRect(t.row(browserGroup, 1));
    // The event is built by hand with both its viewport and its screen position, and sent to the
    // viewport, where a scroll area receives such events.
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, group.center(), table.viewport()->mapToGlobal(group.center()));
    QApplication::sendEvent(table.viewport(), &onGroup);
    // A null menu shows that none was created for the group row, not merely that one was closed
    // again.
    EXPECT_EQ(table.contextMenu(), nullptr);
    const QRect item = table.visualRect(t.row(TableFixture::itemRow(items[0]), 1));
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, item.center(), table.viewport()->mapToGlobal(item.center()));
    QApplication::sendEvent(table.viewport(), &onItem);
    // Stops the test if there is no menu, because the next lines dereference it.
    ASSERT_NE(table.contextMenu(), nullptr);
    EXPECT_EQ(table.contextMenu()->actions().first()->text(), "Reveal in Finder");
    // The menu does not block, as sendEvent() has already returned with it open. It is closed here
    // so that it is not left open when the table is destroyed.
    table.contextMenu()->close();
}

TEST(CandidateTableTest, SizeHeaderFlipsAndNameHeaderSortsWithinGroups) {
    TableFixture t;
    testing::addToResults(t.model(),
                          {{.name = "b2", .bytes = 5}, {.name = "a10", .bytes = 50}, {.name = "a9", .bytes = 1}});
    t.model().setExpansion({true, {}});
    CandidateTable& table = t.show();
    const auto names = [&] {
        std::vector<std::string> shown;
        const QModelIndex group = t.row(browserGroup);
        for (int n = 0; n < t.rows().rowCount(group); ++n)
            shown.push_back(t.rows().rowValue(t.rows().index(n, 0, group)).sortName);
        return shown;
    };
    // Without a click the order is by size, largest first: 50, 5, 1.
    EXPECT_EQ(names(), (std::vector<std::string>{"a10", "b2", "a9"}));
    // Emits the header's signal in place of a real click. The table already sorts by size, so the
    // direction flips.
    table.header()->sectionClicked(CandidateTableModel::size);
    EXPECT_EQ(names(), (std::vector<std::string>{"a9", "b2", "a10"}));
    // A column that was not the sort key starts ascending. Numbers inside names compare by value,
    // so a9 comes before a10; plain character order would put a10 first.
    table.header()->sectionClicked(CandidateTableModel::name);
    EXPECT_EQ(names(), (std::vector<std::string>{"a9", "a10", "b2"}));
    table.header()->sectionClicked(CandidateTableModel::name);
    EXPECT_EQ(names(), (std::vector<std::string>{"b2", "a10", "a9"}));
}

TEST(CandidateTableTest, CandidateSymbolFollowsTheKind) {
    Candidate candidate = testing::reviewCandidate({.name = "Thing.app"});
    // No identity is set yet, so the file type is not known and even a name ending in ".app" gets
    // the plain document symbol.
    EXPECT_EQ(CandidateTableModel::candidateSymbol(candidate), "doc");
    // The identity is optional and has to hold a value before its file type can be written in the
    // next line.
    candidate.identity = FileIdentity{};
    candidate.identity->fileType = FileType::directory;
    EXPECT_EQ(CandidateTableModel::candidateSymbol(candidate), "shippingbox");
    // The candidate's name is still "Thing.app" and it is still a directory; only the path in its
    // kind has lost the ending. The change to a folder shows that the symbol looks at that path.
    candidate.kind = CandidateKind{CandidateKind::Path{"/home/tester/Thing"}};
    EXPECT_EQ(CandidateTableModel::candidateSymbol(candidate), "folder");
    // The directory identity is still set, so this shows that a kind with a symbol of its own wins
    // over the file type.
    candidate.kind = CandidateKind{CandidateKind::SimulatorRuntime{}};
    EXPECT_EQ(CandidateTableModel::candidateSymbol(candidate), "iphone.gen3");
    candidate.kind = CandidateKind{CandidateKind::DockerVolume{}};
    EXPECT_EQ(CandidateTableModel::candidateSymbol(candidate), "cube.box");
}

// The table in a test window, English and Korean: groups open while a scan runs, a stale row and
// a braked source, with locations in the home folder.
TEST(CandidateTableTest, Screenshots) {
    for (const std::string language : {"en", "ko"}) {
        TableFixture t(testing::bundleLocalizer(language));
        const std::string home = t.model().user().homeDirectory;
        std::vector<Candidate> candidates;
        // Puts the fixture user's home folder in front of the location and keeps the candidate,
        // since its id and index are needed further down.
        const auto add = [&](ReviewRow row, const std::string& location) {
            Candidate candidate = testing::reviewCandidate(row);
            candidate.location = home + location;
            candidates.push_back(candidate);
        };
        add({.name = "Chrome cache", .bytes = 1'250'000'000, .recommended = true}, "/Library/Caches/Google/Chrome");
        add({.name = "Firefox cache", .bytes = 480'000'000}, "/Library/Caches/Firefox");
        add({.name = "Safari cache", .bytes = 73'000'000}, "/Library/Caches/com.apple.Safari");
        add({.name = "DerivedData", .source = "developmentCaches", .bytes = 8'400'000'000},
            "/Library/Developer/Xcode/DerivedData");
        add({.name = "npm cache", .source = "developmentCaches", .bytes = 910'000'000}, "/.npm/_cacache");
        add({.name = "Old logs", .source = "developmentCaches", .bytes = 12'000'000, .protectedByDecision = true},
            "/Library/Logs/Old");
        // All candidates arrive in one update together with the stale and running marks, so the
        // table starts from one consistent state.
        t.model().updateResults([&](ScanResults& results) {
            for (const Candidate& candidate : candidates) results.update(candidate);
            // This is the Safari row. It is never selected, so it appears without a checkbox.
            results.stale.insert(candidates[2].id);
            results.running.insert(ProviderID("developmentCaches"));
        });
        // This is the Firefox row. Its source is not the braked one, so it stays selected, and its
        // group has a ticked item beside an unticked one.
        t.model().toggleSelection(candidates[1]);
        testAccess(t.model()).setScanState(ModelScanState::scanning);
        t.fixture.brake->setBrake(
            CleanupBrake{.wholeVersion = std::nullopt,
                         .sources = {{ProviderID("developmentCaches"),
                                      LocalizedMessage::verbatim("Paused while a fix is checked")}}});
        t.model().setExpansion({true, {}});
        CandidateTable& table = t.show();
        table.resize(1000, 420);
        t.model().setFocused(TableFixture::itemRow(candidates[0]));
        // Gives layout and painting time to finish, so the saved picture shows the new size and
        // the focused row.
        QTest::qWait(50);
        testing::saveScreenshot(table, language, "candidate-table");
    }
}

}  // namespace
}  // namespace qm
