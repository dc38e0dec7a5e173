#include "app/ui/kit/MiddleElidedLabel.h"

#include <algorithm>

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtMath>

#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"

namespace qm {

MiddleElidedLabel::MiddleElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QLabel(parent), full_(text) {
    Theme::styleText(*this, font, colour);
    setTextFormat(Qt::PlainText);
    setToolTip(plainToolTip(text));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    elide();
}

void MiddleElidedLabel::setFullToolTip(const QString& text) { setToolTip(plainToolTip(text)); }

QSize MiddleElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

// Rounded up: a width the text overruns by a fraction of a pixel would lose its middle.
QSize MiddleElidedLabel::sizeHint() const {
    return {qCeil(QFontMetricsF(font()).horizontalAdvance(oneLine(full_))), QLabel::sizeHint().height()};
}

QFont MiddleElidedLabel::monospaced(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void MiddleElidedLabel::elide() {
    // A line break in a file name would start a second line; it shows as a space.
    const QString shown =
        fontMetrics().elidedText(oneLine(full_), Qt::ElideMiddle, std::max(contentsRect().width(), 1));
    if (shown != text()) setText(shown);
}

}  // namespace qm
