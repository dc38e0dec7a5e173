/*
 * Walks the accessibility tree that Qt offers to screen readers for the whole main window and
 * checks what it says against the widgets. Three walkers start at the window's node: one lists
 * controls without a name or role, one counts checkable table cells, and one lists nodes that
 * claim the focus without having it. The tests first bring the window into a state, wait for the
 * review's table to take in its rows, and then walk, since rows that have not arrived yet would go
 * unchecked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "app/model/SidebarItem.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"
#include "app/ui/review/SelectionBar.h"
#include "app/ui/shell/MainWindow.h"
#include "app/ui/shell/SidebarView.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ShellFixture.h"
#include "tests/app/ui/support/TableCatchUp.h"

namespace qm {
namespace {

// The roles a screen reader acts on or reads as a control; each needs a name.
bool needsName(QAccessible::Role role) {
    // A role outside this list is not exempt: collectProblems also wants a name from a node that
    // can take the focus, whatever its role.
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::PageTab:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::Cell:
        case QAccessible::TreeItem:
        case QAccessible::ColumnHeader:
            return true;
        default:
            return false;
    }
}

// Every shown node under `node` that a screen reader would meet without a role or a name.
void collectProblems(QAccessibleInterface* node, const std::string& path, std::vector<std::string>& problems) {
    // An invisible node ends the walk for its whole branch, so pages that are not shown are left
    // out; the caller has to bring up each screen in turn.
    if (!node || !node->isValid() || node->state().invisible) return;
    const QAccessible::Role role = node->role();
    // The path collects role numbers on the way down, so a button adds "/43". It tells where in
    // the tree a problem sits even when the node has no name to print.
    const std::string here = path + "/" + std::to_string(static_cast<int>(role));
    const bool focusable = node->state().focusable;
    // Client is what Qt reports for a plain widget without a more exact role, so for a focusable
    // node it counts the same as having none. Such a node without a name is listed twice, once for
    // each lack.
    if (focusable && (role == QAccessible::NoRole || role == QAccessible::Client)) {
        problems.push_back(here + " is focusable with no role");
    }
    // A name made of spaces only counts as missing.
    if ((needsName(role) || focusable) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        problems.push_back(here + " has no name");
    }
    for (int child = 0; child < node->childCount(); ++child) collectProblems(node->child(child), here, problems);
}

TEST(AccessibilityTreeTest, EveryScreenNamesEachControlAndGivesItARole) {
    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        // One recommended candidate and one that is not give the table different rows to describe.
        testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}, {.name = "Report.pdf"}});
        for (SidebarItem item : allSidebarItems) {
            shell.model().setSidebar(item);
            QTest::qWait(20);
            // The review's rows come on the table's own schedule; their cells are checked too.
            ASSERT_TRUE(testing::waitForTablesToCatchUp(shell.app->window()));
            std::vector<std::string> problems;
            collectProblems(QAccessible::queryAccessibleInterface(&shell.app->window()), "window", problems);
            EXPECT_EQ(problems, std::vector<std::string>{}) << language << " " << static_cast<int>(item);
        }
    }
}

struct CheckableCells {
    int checkable = 0;
    int checked = 0;
};

// Visits the tree with a stack of its own in place of recursion; the order does not matter for a
// count. Unlike collectProblems it does not skip invisible nodes.
CheckableCells checkableCells(QWidget& window) {
    CheckableCells cells;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node || !node->isValid()) continue;
        // Only nodes with a table cell interface count, so an ordinary check box elsewhere in the
        // window cannot make the test pass.
        if (node->tableCellInterface() && node->state().checkable) {
            ++cells.checkable;
            cells.checked += node->state().checked ? 1 : 0;
        }
        for (int child = 0; child < node->childCount(); ++child) pending.push_back(node->child(child));
    }
    return cells;
}

TEST(AccessibilityTreeTest, RowCheckboxesAreCheckableCellsWithTheirState) {
    testing::ShellFixture shell;
    shell.showAndLaunch();
    testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}});
    shell.model().selectRecommended(std::nullopt);
    // The table takes in new results on its own schedule; wait for the row, not for a time.
    CheckableCells cells;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Each attempt counts afresh. The result is kept outside the lambda so that a failure
            // can print the last counts.
            cells = checkableCells(shell.app->window());
            return cells.checkable >= 1 && cells.checked >= 1;
        },
        30'000);
    EXPECT_TRUE(shown) << cells.checkable << " checkable cells, " << cells.checked << " checked";
}

// The nodes under `window` that read as focused though neither they nor their table are the
// control with the focus: a screen reader would announce them.
std::vector<std::string> focusedElsewhere(QWidget& window) {
    std::vector<std::string> found;
    const QObject* focus = QApplication::focusWidget();
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node || !node->isValid()) continue;
        if (node->state().focused) {
            const QAccessibleTableCellInterface* cell = node->tableCellInterface();
            // A table keeps the keyboard focus itself while its current cell reads as focused. A
            // cell is therefore judged by its table, and a node that is not a cell by its own
            // object.
            const QObject* owner = cell && cell->table() ? cell->table()->object() : node->object();
            if (owner != focus) found.push_back(node->text(QAccessible::Name).toStdString());
        }
        for (int child = 0; child < node->childCount(); ++child) pending.push_back(node->child(child));
    }
    return found;
}

TEST(AccessibilityTreeTest, OnlyTheControlWithTheFocusReadsAsFocused) {
    testing::ShellFixture shell;
    shell.showAndLaunch();
    auto& window = static_cast<MainWindow&>(shell.app->window());
    const auto items = testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}});
    shell.model().setExpansion({true, {}});
    ASSERT_TRUE(testing::waitForTablesToCatchUp(window));
    // The id of a candidate's row in the table is "c:" followed by the candidate's id; the check
    // after the loop expects the same form.
    shell.model().setFocused("c:" + items[0].id.rawValue);
    shell.model().selectRecommended(std::nullopt);
    auto* table = window.findChild<CandidateTable*>();
    ASSERT_NE(table, nullptr);
    // The table comes first and last: leaving it has to take the focus off its row, and coming
    // back has to restore it.
    const std::vector<std::pair<const char*, QWidget*>> stops{
        {"the table", table},
        {"the footer", &window.selectionBar().reviewButton()},
        {"the sidebar", &window.sidebar().list()},
        {"the table again", table},
    };
    for (const auto& [name, widget] : stops) {
        SCOPED_TRACE(name);
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget = widget] { return widget->hasFocus(); }, 30'000));
        EXPECT_EQ(focusedElsewhere(window), std::vector<std::string>{});
    }
    // The row comes back as the table takes the focus again.
    EXPECT_EQ(table->tableModel().rowValue(table->currentIndex()).id, "c:" + items[0].id.rawValue);

    // In the plan sheet, nothing of the window behind reads as focused.
    window.selectionBar().reviewButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.planSheet() && window.planSheet()->isVisible(); }, 30'000));
    // A visible sheet need not have the focus yet. Walking before it moves would compare the nodes
    // with a control of the window behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.planSheet()->isAncestorOf(QApplication::focusWidget()); }, 30'000));
    EXPECT_EQ(focusedElsewhere(window), std::vector<std::string>{});
    // Ends the plan while the shell still exists, so the sheet is not left open when the window is
    // destroyed.
    shell.model().closeFlow();
}

}  // namespace
}  // namespace qm
