#include "app/ui/kit/PaintedRowList.h"

#include <algorithm>

#include <QPainter>

#include "app/ui/kit/Shapes.h"

namespace qm {

PaintedRowList::PaintedRowList(Heights heights, int minimumWidth, QWidget* parent)
    : QListView(parent), heights_(heights), minimumWidth_(minimumWidth) {
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are read, never chosen: the arrows move the row in hand, nothing is selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PaintedRowList::sizeHint() const {
    int height = heights_.frame;
    for (int row = 0; row < model()->rowCount() && height < heights_.most; ++row) height += sizeHintForRow(row);
    return {QListView::sizeHint().width(), std::clamp(height, heights_.least, heights_.most)};
}

QSize PaintedRowList::minimumSizeHint() const { return {minimumWidth_, sizeHint().height()}; }

void PaintedRowList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus() || !currentIndex().isValid()) return;
    // The row in hand, framed as every focused control of the app is.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::focusFrame(painter, QRectF(visualRect(currentIndex())), 4, false);
}

}  // namespace qm
