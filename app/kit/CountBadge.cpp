/*
 * A small pill that shows a short text centred on a wash, sized to fit that text.
 */
#include "app/kit/CountBadge.h"

#include <QPainter>

#include "app/kit/Shapes.h"
#include "app/kit/Theme.h"

namespace qm {

CountBadge::CountBadge(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void CountBadge::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // The hint depends on the text, so the layout must measure again, or a longer text would be
    // cut off.
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const {
    const QFontMetrics metrics(Theme::captionMediumFont());
    // Leaves 6 on each side of the text and 1 above and below.
    return {metrics.horizontalAdvance(text_) + 12, metrics.height() + 2};
}

void CountBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Shapes::fill(painter, rect(), height() / 2.0, Theme::wash());
    painter.setFont(Theme::captionMediumFont());
    painter.setPen(Theme::inkSecondary());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace qm
