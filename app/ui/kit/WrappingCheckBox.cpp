/*
 * Pairs a checkbox that has no text of its own with a separate label, and turns clicks on the
 * label into clicks on the box through an event filter.
 */
#include "app/ui/kit/WrappingCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"

namespace qm {

WrappingCheckBox::WrappingCheckBox(const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox), label_(screenText(font, Theme::ink())) {
    box_->setAccessibleName(text);
    label_->setText(text);
    label_->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

bool WrappingCheckBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box_->isEnabled()) {
        // click() toggles the box and sends its signals as a real click does, so listeners need
        // not tell the two apart. Returning true then keeps the release from the label.
        box_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
