#pragma once

#include <QColor>
#include <QRectF>
#include <QVector>

class QPainter;

namespace qm {

// The rounded shapes the controls are made of, drawn the same way everywhere: outlines lie
// inside the shape's edge, and a focused control gets a ring of its own.
struct Shapes {
    // A rounded rectangle (a capsule when `radius` is half the height) filled with `fill`.
    static void fill(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill);
    // Its 1 px outline inside the edge; solid, or dashed with `dashes` (drawn, left out...) in px.
    static void outline(QPainter& painter, const QRectF& shape, qreal radius, const QColor& colour,
                        const QVector<qreal>& dashes = {});
    // The focus frame: 2 px of the accent along the inside of a light face, or a white ring 2 px
    // inside the edge of a face filled with the accent or the danger colour, where the accent
    // would not show.
    static void focusFrame(QPainter& painter, const QRectF& shape, qreal radius, bool filledFace);
};

}  // namespace qm
