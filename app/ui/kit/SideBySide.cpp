/*
 * Switches one box layout between a row and a column by comparing the widget's width with what its
 * items need in a row. event() starts the check after a resize or layout request, and
 * minimumSizeHint() counts only the widest item, so the width can fall far enough for stacking.
 */
#include "app/ui/kit/SideBySide.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>

namespace qm {

SideBySide::SideBySide(int spacing, QWidget* parent)
    : QWidget(parent), line_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(spacing);
}

void SideBySide::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment) {
    line_->addWidget(widget, stretch, alignment);
}

bool SideBySide::stacked() const { return line_->direction() == QBoxLayout::TopToBottom; }

// Least widths of 100 and 200 with spacing 16 need 316 without margins; at 315 the two stack.
int SideBySide::sideBySideWidth() const {
    int width = 0;
    int shown = 0;
    for (int index = 0; index < line_->count(); ++index) {
        const QLayoutItem* item = line_->itemAt(index);
        // A hidden widget's item is empty and must add neither width nor a gap.
        if (item->isEmpty()) continue;
        width += item->minimumSize().width();
        ++shown;
    }
    const QMargins margins = contentsMargins();
    return width + std::max(0, shown - 1) * line_->spacing() + margins.left() + margins.right();
}

QSize SideBySide::minimumSizeHint() const {
    int widest = 0;
    for (int index = 0; index < line_->count(); ++index) {
        const QLayoutItem* item = line_->itemAt(index);
        if (!item->isEmpty()) widest = std::max(widest, item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    return {widest + margins.left() + margins.right(), QWidget::minimumSizeHint().height()};
}

bool SideBySide::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A new width, or a widget that grew, shrank, came or went, may change which way fits.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) arrange();
    return handled;
}

// The needed width does not depend on the present direction, so the layout request a switch causes
// gets the same answer and the direction does not flip back.
void SideBySide::arrange() {
    const auto direction = width() >= sideBySideWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (line_->direction() != direction) line_->setDirection(direction);
}

}  // namespace qm
