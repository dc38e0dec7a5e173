/*
 * Empties a layout's tail by taking repeatedly at one index, as later items shift down into it.
 * Hiding removes each row from view before its deferred deletion.
 */
#include "app/ui/kit/ClearRows.h"

#include <QLayout>
#include <QWidget>

namespace qm {

void clearRows(QLayout& layout, int from) {
    while (QLayoutItem* item = layout.takeAt(from)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

}  // namespace qm
