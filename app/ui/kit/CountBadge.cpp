/*
 * Draws a short text centred in a capsule. A new text asks for new geometry as well as a repaint,
 * since the size follows the text; the static size and drawing use the same font, so they fit each
 * other.
 */
#include "app/ui/kit/CountBadge.h"

#include <QPainter>

#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"

namespace qm {

CountBadge::CountBadge(const QString& text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void CountBadge::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize CountBadge::badgeSize(const QString& text) {
    const QFontMetrics metrics(Theme::captionMediumFont());
    // Leaves 6 px at each side and 1 px above and below: a text of 10 by 14 px gives 22 by 16.
    return {metrics.horizontalAdvance(text) + 12, metrics.height() + 2};
}

void CountBadge::paintBadge(QPainter& painter, const QRectF& shape, const QString& text) {
    Shapes::fill(painter, shape, shape.height() / 2.0, Theme::wash());
    painter.setFont(Theme::captionMediumFont());
    painter.setPen(Theme::inkSecondary());
    painter.drawText(shape, Qt::AlignCenter, text);
}

QSize CountBadge::sizeHint() const { return badgeSize(text_); }

void CountBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBadge(painter, rect(), text_);
}

}  // namespace qm
