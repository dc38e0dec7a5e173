/*
 * Stacks a title, a value and a note in a column and paints a rounded outline around them.
 */
#include "app/ui/plansheet/FigureCard.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"

namespace qm {

namespace {

// The style hint matters when the font's family is not available: it asks Qt to prefer a
// monospaced font as the substitute.
QFont figureFont() {
    QFont font = Theme::systemFont(20, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace

FigureCard::FigureCard(QWidget* parent)
    : QWidget(parent),
      title_(screenText(Theme::captionFont(), Theme::secondaryText())),
      value_(screenText(figureFont(), Theme::ink(), TextWrap::oneLine)),
      note_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addWidget(title_);
    column->addWidget(value_);
    column->addWidget(note_);
    // When the card is given more height than its texts need, the stretch takes the rest, so the
    // three labels stay together at the top.
    column->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FigureCard::setTexts(const QString& title, const QString& value, const QString& note) {
    title_->setText(title);
    value_->setText(value);
    note_->setText(note);
}

void FigureCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Shapes::outline(painter, QRectF(rect()), 10, Theme::border());
}

}  // namespace qm
