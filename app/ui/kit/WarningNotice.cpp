/*
 * Lays out a symbol, a text and a button in one row and paints a rounded tint behind them. The
 * outer margins count twice: the layout adds them to the inner ones and paintEvent takes them off
 * the painted rectangle, which keeps content and tint aligned. Subclasses fill in the texts
 * through present.
 */
#include "app/ui/kit/WarningNotice.h"
#include "app/ui/kit/ScreenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

namespace {

constexpr qreal noticeCornerRadius = 8;

}  // namespace

WarningNotice::WarningNotice(QWidget* parent)
    : QWidget(parent),
      symbol_(new SymbolLabel(14)),
      label_(screenText(Theme::bodyFont(), Theme::ink())),
      button_(new ThemedButton(ButtonStyle::secondary, {})) {
    symbol_->setSymbol("exclamationmark.triangle", Theme::warning());
    // At most two lines of the body font.
    label_->setMaximumHeight(2 * QFontMetrics(Theme::bodyFont()).lineSpacing());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(innerMargins);
    row->setSpacing(8);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1);
    row->addSpacing(8);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WarningNotice::setOuterMargins(const QMargins& margins) {
    outer_ = margins;
    // With 20 outside on the left, the content starts at 12 + 20 = 32 and the tint at 20, still 12
    // apart.
    layout()->setContentsMargins(innerMargins + margins);
    update();
}

void WarningNotice::present(const QString& text, const QString& buttonText) {
    label_->setText(text);
    button_->setText(buttonText);
    // A hidden button gives up its place in the row, so the text can use that width.
    button_->setVisible(!buttonText.isEmpty());
}

void WarningNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Shapes::fill(painter, QRectF(rect().marginsRemoved(outer_)), noticeCornerRadius, Theme::warningTint());
}

}  // namespace qm
