/*
 * Draws a box from a mark and an enabled state, both as a widget and, through the static
 * paintBox(), inside other painting. look() chooses colours and glyph for both uses. In the
 * widget, setMark() and a change of the localizer's choice go through render(), which updates the
 * accessible name and asks for a repaint.
 */
#include "app/ui/kit/ReviewCheckbox.h"

#include <QPainter>

#include "app/model/Localizer.h"
#include "app/ui/kit/ReturnKey.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

ReviewCheckbox::Look ReviewCheckbox::look(Mark mark, bool enabled) {
    const std::string glyph = mark == Mark::on ? "checkmark" : mark == Mark::mixed ? "minus" : "";
    // Tested before the mark, so a disabled box loses the accent colour but keeps its checkmark or
    // minus.
    if (!enabled) return {Theme::mutedTint(), Theme::border(), glyph};
    if (mark == Mark::off) return {Theme::surface(), Theme::borderStrong(), glyph};
    return {Theme::accent(), Theme::accent(), glyph};
}

LocalizedMessage ReviewCheckbox::accessibleText(Mark mark) {
    switch (mark) {
        case Mark::on:
            return L::roomfind::checkboxSelectedA11y();
        case Mark::mixed:
            return L::roomfind::checkboxPartlySelectedA11y();
        case Mark::off:
            break;
    }
    // Off leaves the switch and ends here, so the function returns a text on every path.
    return L::roomfind::checkboxNotSelectedA11y();
}

ReviewCheckbox::ReviewCheckbox(Mark mark, bool enabled, const QString& help, const Localizer& localizer,
                               QWidget* parent)
    : QAbstractButton(parent), localizer_(localizer), mark_(mark) {
    setEnabled(enabled);
    setToolTip(help);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&localizer_, &Localizer::choiceChanged, this, &ReviewCheckbox::render);
    render();
}

void ReviewCheckbox::setMark(Mark mark) {
    // An unchanged mark causes no repaint and no new accessible name.
    if (mark == mark_) return;
    mark_ = mark;
    render();
}

// Neither the name nor the glyph depends on the enabled state, so only the mark and the localizer
// need to trigger this. The colours are worked out again at each paint.
void ReviewCheckbox::render() {
    setAccessibleName(localizer_.qtext(accessibleText(mark_)));
    setProperty("symbol", QString::fromStdString(look(mark_, isEnabled()).glyph));
    update();
}

QSize ReviewCheckbox::sizeHint() const { return {side, side}; }

namespace {
constexpr qreal boxRadius = 4;
}  // namespace

void ReviewCheckbox::paintBox(QPainter& painter, const QRectF& box, Mark mark, bool enabled, qreal devicePixelRatio) {
    const auto current = look(mark, enabled);
    Shapes::fill(painter, box, boxRadius, current.fill);
    Shapes::outline(painter, box, boxRadius, current.outline);
    if (!current.glyph.empty()) {
        constexpr int glyphSide = 10;
        // The glyph takes the surface colour to stand out on the accent fill. At 10 px in a 16 px
        // box it starts 3 px in from each side.
        const auto glyph = Symbols::pixmap(current.glyph, Theme::surface(), glyphSide, devicePixelRatio);
        painter.drawPixmap(QPointF(box.center().x() - glyphSide / 2.0, box.center().y() - glyphSide / 2.0), glyph);
    }
}

void ReviewCheckbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At the hinted 22 px the box starts at (22 - 16) / 2 = 3, so the ring, 3 px larger on each
    // side, just fills the widget.
    const QRectF box((width() - boxSide) / 2.0, (height() - boxSide) / 2.0, boxSide, boxSide);
    paintBox(painter, box, mark_, isEnabled(), devicePixelRatioF());
    // The ring stands 1 px clear of the box so it shows against a marked box's accent as well.
    if (hasFocus()) Shapes::focusFrame(painter, box.adjusted(-3, -3, 3, 3), boxRadius + 3, false);
}

void ReviewCheckbox::keyPressEvent(QKeyEvent* event) {
    // A Return that belongs to another default button goes to the base class, as do the other
    // keys, Space among them.
    if (!ReturnKey::clicks(*this, *event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace qm
