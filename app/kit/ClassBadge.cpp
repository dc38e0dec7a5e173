/*
 * A pill-shaped badge with a symbol and a label, drawn from a ClassStyle. render() keeps the
 * translated label in text_, which both sizeHint() and paintEvent() read, so the measured and the
 * drawn text agree. It runs once at construction and again whenever the localizer's choice
 * changes.
 */
#include "app/kit/ClassBadge.h"

#include <QPainter>

#include "app/kit/Shapes.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"
#include "app/model/Localizer.h"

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
    // Another language can make the label longer or shorter, so the layout has to ask for the size
    // again besides the repaint.
    updateGeometry();
    update();
}

QSize ClassBadge::sizeHint() const {
    const QFontMetrics metrics(Theme::captionStrongFont());
    // With a label 40 wide this is 11 + 4 + 40 + 16 = 71.
    const int width = badgeSymbolSide + badgeSpacing + metrics.horizontalAdvance(text_) + 2 * badgePaddingX;
    return {width, std::max(metrics.height(), badgeSymbolSide) + 2 * badgePaddingY};
}

void ClassBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF shape = rect();
    // Half the height as radius makes both ends full half circles.
    const qreal radius = shape.height() / 2;
    Shapes::fill(painter, shape, radius, style_.tint);
    if (style_.dashed) Shapes::outline(painter, shape, radius, Theme::dashedBorder(), {3, 2});
    const auto symbol = Symbols::pixmap(style_.symbol, style_.foreground, badgeSymbolSide, devicePixelRatioF());
    // Dividing by 2.0 keeps the half: at a height of 18 the symbol starts at 3.5, not 3.
    painter.drawPixmap(QPointF(badgePaddingX, (height() - badgeSymbolSide) / 2.0), symbol);
    painter.setFont(Theme::captionStrongFont());
    painter.setPen(style_.foreground);
    // 8 + 11 + 4 = 23, the same parts sizeHint() adds up; at the hinted width the right padding is
    // left over after the text.
    const qreal textLeft = badgePaddingX + badgeSymbolSide + badgeSpacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace qm
