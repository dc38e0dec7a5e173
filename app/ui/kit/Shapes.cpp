/*
 * Draws filled and outlined rounded rectangles. Both outline and focusFrame go through
 * strokeInside, which keeps the whole stroke within the given shape, and the painter's state is
 * restored after each drawing.
 */
#include "app/ui/kit/Shapes.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/ui/kit/Theme.h"

namespace qm {

namespace {

// Qt centres a stroke on its path, so the path moves in by half the pen width and the radius
// shrinks with it. A 1 px pen on radius 6 follows a path 0.5 px inside with radius 5.5; a radius
// below half the pen becomes 0, not negative.
void strokeInside(QPainter& painter, const QRectF& shape, qreal radius, QPen pen) {
    const qreal half = pen.widthF() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(half, half, -half, -half), std::max<qreal>(radius - half, 0),
                            std::max<qreal>(radius - half, 0));
    painter.restore();
}

}  // namespace

void Shapes::fill(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

void Shapes::outline(QPainter& painter, const QRectF& shape, qreal radius, const QColor& colour,
                     const QVector<qreal>& dashes) {
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths; they equal pixels here because the pen is 1 wide.
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    strokeInside(painter, shape, radius, pen);
}

void Shapes::focusFrame(QPainter& painter, const QRectF& shape, qreal radius, bool filledFace) {
    constexpr qreal ring = 2;
    if (filledFace) {
        // The ring covers the band from 2 to 4 px inside the edge, leaving 2 px of the face
        // visible around it.
        const QRectF inner = shape.adjusted(ring, ring, -ring, -ring);
        strokeInside(painter, inner, std::max<qreal>(radius - ring, 0), QPen(Theme::surface(), ring));
    } else {
        strokeInside(painter, shape, radius, QPen(Theme::accent(), ring));
    }
}

}  // namespace qm
