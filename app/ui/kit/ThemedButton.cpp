/*
 * Measures and paints a push button from the values ButtonLook gives for its style, in place of
 * the platform's own drawing. sizeHint and paintEvent add up symbol, gap and text by the same
 * rule, so a change to one has to be made in the other too, or the label no longer fits its
 * button. The setters store their state and ask for a repaint; paintEvent reads the pressed,
 * enabled and focus states afresh each time.
 */
#include "app/ui/kit/ThemedButton.h"

#include <QPainter>

#include "app/ui/kit/ReturnKey.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"

namespace qm {

namespace {

constexpr int symbolSide = 14;
constexpr int symbolGap = 5;

}  // namespace

ThemedButton::ThemedButton(ButtonStyle style, const QString& text, QWidget* parent)
    : QPushButton(text, parent), style_(style) {
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setFont(ButtonLook::font(style));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(style == ButtonStyle::link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ThemedButton::setDestructive(bool destructive) {
    destructive_ = destructive;
    update();
}

void ThemedButton::setSymbol(const std::string& symbol) {
    symbol_ = symbol;
    setProperty("symbol", QString::fromStdString(symbol));
    // The symbol changes the width that sizeHint returns, so the layout has to ask for it again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

QSize ThemedButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * ButtonLook::horizontalPadding(style_);
    // A symbol with text adds 14 + 5 = 19 pixels, a symbol alone adds 14.
    if (!symbol_.empty()) width += symbolSide + (text().isEmpty() ? 0 : symbolGap);
    const auto fixedHeight = ButtonLook::height(style_);
    if (fixedHeight) return {width, *fixedHeight};
    // Without a fixed height the taller of font and symbol counts: a font 17 high gives 17 + 2 * 3
    // = 23.
    return {width + 2 * linkRingRoom, std::max(metrics.height(), symbolSide) + 2 * linkRingRoom};
}

QRectF ThemedButton::face() const {
    const int room = style_ == ButtonStyle::link ? linkRingRoom : 0;
    return QRectF(rect()).adjusted(room, room, -room, -room);
}

void ThemedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto look = ButtonLook::of(style_, destructive_, isDown(), isEnabled());
    painter.setOpacity(look.opacity);
    const QRectF shape = face();
    if (look.fill) Shapes::fill(painter, shape, ButtonLook::cornerRadius, *look.fill);
    if (look.outline) Shapes::outline(painter, shape, ButtonLook::cornerRadius, *look.outline);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int labelWidth = textWidth + (symbol_.empty() ? 0 : symbolSide + (text().isEmpty() ? 0 : symbolGap));
    qreal x = shape.center().x() - labelWidth / 2.0;
    if (!symbol_.empty()) {
        const auto symbol = Symbols::pixmap(symbol_, look.text, symbolSide, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, shape.center().y() - symbolSide / 2.0), symbol);
        x += symbolSide + symbolGap;
    }
    painter.setPen(look.text);
    painter.drawText(QRectF(x, shape.top(), textWidth + 1, shape.height()), Qt::AlignLeft | Qt::AlignVCenter, text());

    if (hasFocus()) {
        const bool filled = style_ == ButtonStyle::primary;
        const qreal radius = style_ == ButtonStyle::link ? 4 : ButtonLook::cornerRadius;
        // The look's opacity is still set on the painter, and the focus ring is drawn at full
        // strength whatever the look.
        painter.setOpacity(1);
        Shapes::focusFrame(painter, style_ == ButtonStyle::link ? QRectF(rect()) : shape, radius, filled);
    }
}

void ThemedButton::keyPressEvent(QKeyEvent* event) {
    if (!ReturnKey::clicks(*this, *event)) QPushButton::keyPressEvent(event);
}

}  // namespace qm
