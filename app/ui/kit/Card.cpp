/*
 * Paints a rounded panel behind the content of its vertical layout, choosing face and outline from
 * one flag at each paint, so a change of the flag needs a repaint but no new layout.
 */
#include "app/ui/kit/Card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"

namespace qm {

Card::Card(bool dashed, QWidget* parent) : QWidget(parent), dashed_(dashed), content_(new QVBoxLayout(this)) {
    content_->setSpacing(10);
    content_->setContentsMargins(16, 16, 16, 16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::setDashed(bool dashed) {
    if (dashed_ == dashed) return;
    dashed_ = dashed;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF shape = rect();
    // The face goes first: the outline runs along the same edge and would be covered by it.
    Shapes::fill(painter, shape, cornerRadius, dashed_ ? Theme::mutedTint() : Theme::surface());
    if (dashed_) {
        Shapes::outline(painter, shape, cornerRadius, Theme::dashedBorder(), {4, 3});
    } else {
        Shapes::outline(painter, shape, cornerRadius, Theme::border());
    }
}

}  // namespace qm
