/*
 * Keeps a wrapping label's height in height_, measured only when the text or width changes, and
 * reports it through both size hints.
 */
#include "app/ui/kit/FittedText.h"

#include <QResizeEvent>

#include "app/ui/kit/Theme.h"

namespace qm {

FittedText::FittedText(const QFont& font, const QColor& colour) {
    Theme::styleText(*this, font, colour);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedText::setFittedText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    refit();
}

int FittedText::fittedHeight() const {
    // Before a first resize width() is only a default, so the preferred width stands in.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : QLabel::sizeHint().width();
    return QLabel::heightForWidth(std::max(width, 1));
}

void FittedText::refit() {
    const int fitted = fittedHeight();
    // An unchanged height asks for no new layout.
    if (fitted == height_) return;
    height_ = fitted;
    updateGeometry();
}

QSize FittedText::sizeHint() const { return {QLabel::sizeHint().width(), height_}; }

QSize FittedText::minimumSizeHint() const { return {QLabel::minimumSizeHint().width(), height_}; }

void FittedText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The new height itself resizes the label; reacting to width alone keeps that from measuring
    // the text again.
    if (event->size().width() != event->oldSize().width()) refit();
}

}  // namespace qm
