#include "tests/app/ui/support/TableCatchUp.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"

namespace qm::testing {

namespace {

// Every row's id with the text of each of its cells, depth first.
void collectShown(const CandidateTableModel& rows, const QModelIndex& parent, std::vector<std::string>& shown) {
    for (int row = 0; row < rows.rowCount(parent); ++row) {
        const QModelIndex index = rows.index(row, 0, parent);
        std::string cells = rows.rowValue(index).id;
        for (int column = 0; column < CandidateTableModel::columns; ++column) {
            cells += "|" + index.siblingAtColumn(column).data(Qt::DisplayRole).toString().toStdString();
        }
        shown.push_back(std::move(cells));
        collectShown(rows, index, shown);
    }
}

// In no particular order: rows of equal keys keep the order they came in, which a table built
// afresh need not share.
std::vector<std::string> shownRows(const CandidateTableModel& rows) {
    std::vector<std::string> shown;
    collectShown(rows, {}, shown);
    std::sort(shown.begin(), shown.end());
    return shown;
}

bool showsTheModel(const CandidateTableModel& rows) {
    CandidateTableModel fresh(rows.appModel());
    fresh.setSort(rows.sort());
    return shownRows(rows) == shownRows(fresh);
}

}  // namespace

bool waitForTablesToCatchUp(QWidget& window) {
    return QTest::qWaitFor(
        [&window] {
            const auto tables = window.findChildren<CandidateTable*>();
            return std::all_of(tables.begin(), tables.end(),
                               [](const CandidateTable* table) { return showsTheModel(table->tableModel()); });
        },
        30'000);
}

}  // namespace qm::testing
