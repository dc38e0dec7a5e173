#include "app/ui/kit/ShownPageStack.h"

namespace qm {

ShownPageStack::ShownPageStack(QWidget* parent) : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, &QWidget::updateGeometry);
}

QSize ShownPageStack::minimumSizeHint() const {
    const QWidget* page = currentWidget();
    if (page == nullptr) return QStackedWidget::minimumSizeHint();
    // As a layout takes the page: a minimum it was given goes before its hint.
    QSize least = page->minimumSizeHint().expandedTo(QSize(0, 0));
    if (page->minimumWidth() > 0) least.setWidth(page->minimumWidth());
    if (page->minimumHeight() > 0) least.setHeight(page->minimumHeight());
    const int frame = 2 * frameWidth();
    return least + QSize(frame, frame);
}

}  // namespace qm
