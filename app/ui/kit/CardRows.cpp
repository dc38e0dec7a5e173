/*
 * Builds horizontal rows in which a stretch takes the spare width; they come back without a
 * parent, for the caller to put into a layout.
 */
#include "app/ui/kit/CardRows.h"

#include <QHBoxLayout>

namespace qm {

QHBoxLayout* titleRow(QWidget* title, QWidget* trailing) {
    auto* row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch();
    row->addWidget(trailing);
    return row;
}

QHBoxLayout* leadingRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) row->addWidget(widget);
    row->addStretch();
    return row;
}

}  // namespace qm
