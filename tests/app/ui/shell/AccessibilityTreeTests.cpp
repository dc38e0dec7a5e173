#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAccessible>
#include <QTest>

#include "app/model/SidebarItem.h"
#include "app/ui/shell/MainWindow.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

// The roles a screen reader acts on or reads as a control; each needs a name.
bool needsName(QAccessible::Role role) {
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
    if (!node || !node->isValid() || node->state().invisible) return;
    const QAccessible::Role role = node->role();
    const std::string here = path + "/" + std::to_string(static_cast<int>(role));
    const bool focusable = node->state().focusable;
    if (focusable && (role == QAccessible::NoRole || role == QAccessible::Client)) {
        problems.push_back(here + " is focusable with no role");
    }
    if ((needsName(role) || focusable) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        problems.push_back(here + " has no name");
    }
    for (int child = 0; child < node->childCount(); ++child) collectProblems(node->child(child), here, problems);
}

TEST(AccessibilityTreeTest, EveryScreenNamesEachControlAndGivesItARole) {
    for (const std::string language : {"en", "ko"}) {
        testing::ShellFixture shell({.language = language});
        shell.showAndLaunch();
        testing::addToResults(shell.model(), {{.name = "Cache", .recommended = true}, {.name = "Report.pdf"}});
        for (SidebarItem item : allSidebarItems) {
            shell.model().setSidebar(item);
            QTest::qWait(20);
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

CheckableCells checkableCells(QWidget& window) {
    CheckableCells cells;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node || !node->isValid()) continue;
        const bool cell = node->role() == QAccessible::Cell || node->role() == QAccessible::TreeItem;
        if (cell && node->state().checkable) {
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
            cells = checkableCells(shell.app->window());
            return cells.checkable >= 1 && cells.checked >= 1;
        },
        30'000);
    EXPECT_TRUE(shown) << cells.checkable << " checkable cells, " << cells.checked << " checked";
}

}  // namespace
}  // namespace qm
