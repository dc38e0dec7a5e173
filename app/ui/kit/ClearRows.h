#pragma once

#include <vector>

#include <QLayout>
#include <QWidget>

namespace qm {

// Takes every row from `from` on out of a layout that is rebuilt from the model. The rows go
// later, not at once: the button whose click led here may be one of them.
void clearRows(QLayout& layout, int from = 0);

// The rows of such a layout, in order, as the type they were made as.
template <typename Row>
std::vector<Row*> rowsOf(const QLayout& layout) {
    std::vector<Row*> rows;
    for (int index = 0; index < layout.count(); ++index)
        rows.push_back(static_cast<Row*>(layout.itemAt(index)->widget()));
    return rows;
}

}  // namespace qm
