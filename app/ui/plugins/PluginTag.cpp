/*
 * Paints a label's rounded fill and lets QLabel draw its text on top.
 */
#include "app/ui/plugins/PluginTag.h"

#include <QPainter>

#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"

namespace qm {

PluginTag::PluginTag(const QString& text, Look look, QWidget* parent) : QLabel(text, parent), look_(std::move(look)) {
    Theme::styleText(*this, look_.font, look_.ink);
    setTextFormat(Qt::PlainText);
    setContentsMargins(look_.horizontalPadding, look_.verticalPadding, look_.horizontalPadding, look_.verticalPadding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PluginTag::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLabel::paintEvent() opens its own: a widget
        // can have only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, QRectF(rect()), look_.radius, look_.fill);
    }
    QLabel::paintEvent(event);
}

}  // namespace qm
