/*
 * Empties a layout, hiding its widgets at once and leaving their deletion to the event loop.
 */
#include "app/ui/kit/ClearRows.h"

#include <QLayout>
#include <QWidget>

namespace qm {

void clearRows(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        // The layout gave up the item with takeAt, and deleting it does not delete its widget.
        delete item;
    }
}

}  // namespace qm
