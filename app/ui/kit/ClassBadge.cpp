/*
 * Draws a class style as a capsule with a symbol and a label. A change of language leads to
 * render, which looks the label up again and asks for new geometry and a repaint. Sizing and
 * painting are static and share the same constants and font, so a painted cell gets the same badge
 * without a widget.
 */
#include "app/ui/kit/ClassBadge.h"

#include <QPainter>

#include "app/model/Localizer.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"

namespace qm {

namespace {

constexpr int badgeSymbolSide = 11;
constexpr int badgeSpacing = 4;
constexpr int badgePaddingX = 8;
constexpr int badgePaddingY = 2;

}  // namespace

ClassBadge::ClassBadge(ClassStyle style, const Localizer& localizer, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), localizer_(localizer) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("symbol", QString::fromStdString(style_.symbol));
    connect(&localizer_, &Localizer::choiceChanged, this, &ClassBadge::render);
    render();
}

void ClassBadge::render() {
    text_ = localizer_.qtext(style_.label);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QSize ClassBadge::badgeSize(const QString& text) {
    const QFontMetrics metrics(Theme::captionStrongFont());
    // A text 40 px wide gives 11 + 4 + 40 + 2 * 8 = 71 px.
    const int width = badgeSymbolSide + badgeSpacing + metrics.horizontalAdvance(text) + 2 * badgePaddingX;
    return {width, std::max(metrics.height(), badgeSymbolSide) + 2 * badgePaddingY};
}

void ClassBadge::paintBadge(QPainter& painter, const QRectF& shape, const ClassStyle& style, const QString& text,
                            qreal devicePixelRatio) {
    const qreal radius = shape.height() / 2;
    Shapes::fill(painter, shape, radius, style.tint);
    if (style.dashed) Shapes::outline(painter, shape, radius, Theme::dashedBorder(), {3, 2});
    const auto symbol = Symbols::pixmap(style.symbol, style.foreground, badgeSymbolSide, devicePixelRatio);
    painter.drawPixmap(QPointF(shape.left() + badgePaddingX, shape.center().y() - badgeSymbolSide / 2.0), symbol);
    painter.setFont(Theme::captionStrongFont());
    painter.setPen(style.foreground);
    // The text starts 8 + 11 + 4 = 23 px from the left edge, just past the symbol and its gap. The
    // right padding is not taken off here: it is what remains when the shape has the size from
    // badgeSize.
    const qreal textLeft = badgePaddingX + badgeSymbolSide + badgeSpacing;
    painter.drawText(shape.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QSize ClassBadge::sizeHint() const { return badgeSize(text_); }

void ClassBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBadge(painter, rect(), style_, text_, devicePixelRatioF());
}

}  // namespace qm
