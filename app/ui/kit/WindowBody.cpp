/*
 * Stacks a toolbar over a splitter that holds the sidebar and the detail, in a column without
 * margins.
 */
#include "app/ui/kit/WindowBody.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace qm {

WindowBody::WindowBody(QWidget* toolbar, QWidget* sidebar, QWidget* detail, int sidebarWidth, int windowWidth,
                       QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    auto* split = new QSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(sidebar);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    // A sidebar of 220 in a window of 1000 leaves the detail 780 to start with.
    split->setSizes({sidebarWidth, windowWidth - sidebarWidth});
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(toolbar);
    column_->addWidget(split, 1);
}

}  // namespace qm
