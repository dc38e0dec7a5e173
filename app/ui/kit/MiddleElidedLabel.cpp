#include "app/ui/kit/MiddleElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace qm {

MiddleElidedLabel::MiddleElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent), full_(text) {
    setToolTip(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize MiddleElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void MiddleElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width());
    if (shown != text()) setText(shown);
}

}  // namespace qm
