#include "app/ui/history/PutBackStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/kit/BusyIndicator.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"

namespace qm {

PutBackStatus::PutBackStatus(const Look& look, QWidget* parent) : QWidget(parent), look_(look), text_(new QLabel) {
    const bool badge = look.form == Form::badge;
    Theme::styleText(*text_, look.form == Form::busy ? Theme::captionFont() : Theme::captionMediumFont(), look.ink);
    text_->setTextFormat(Qt::PlainText);
    text_->setText(look.text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(badge ? 8 : 0, badge ? 2 : 0, badge ? 8 : 0, badge ? 2 : 0);
    row->setSpacing(look.form == Form::busy ? 6 : 4);
    if (look.form == Form::busy) {
        row->addWidget(busyIndicator(), 0, Qt::AlignVCenter);
    } else {
        auto* symbol = new SymbolLabel(badge ? 10 : 11);
        symbol->setSymbol(look.symbol, look.ink);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    row->addWidget(text_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(look.text);
}

QString PutBackStatus::text() const { return text_->text(); }

void PutBackStatus::paintEvent(QPaintEvent*) {
    if (look_.form != Form::badge) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    Shapes::fill(painter, shape, shape.height() / 2, look_.tint);
}

}  // namespace qm
