/*
 * Keeps the whole text in full_ and hands QLabel only the form that fits the present width. The
 * constructor and each resize go through elide(), which starts from full_ again, so a label that
 * was narrowed regains its middle when widened.
 */
#include "app/ui/kit/ElidedLabel.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtMath>

#include "app/ui/kit/Theme.h"

namespace qm {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QLabel(parent), full_(text) {
    Theme::styleText(*this, font, colour);
    setTextFormat(Qt::PlainText);
    setToolTip(text);
    // Ignored across, so a long path does not push its row wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

// Rounded up: a width the text overruns by a fraction of a pixel would lose its middle.
QSize ElidedLabel::sizeHint() const {
    return {qCeil(QFontMetricsF(font()).horizontalAdvance(full_)), QLabel::sizeHint().height()};
}

QFont ElidedLabel::monospaced(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// At least 1 px, as the width can be 0.
void ElidedLabel::elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), 1))); }

}  // namespace qm
