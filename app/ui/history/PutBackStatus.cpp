/*
 * Shows a status as one lead widget beside a text, and changes from one look to another without
 * building widgets again. The three possible leads are made once, and showLook makes exactly one
 * of them visible. The constructor and setLook both go through showLook, which stores the look
 * that paintEvent later reads to draw the capsule behind the children.
 */
#include "app/ui/history/PutBackStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/kit/BusyIndicator.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"

namespace qm {

PutBackStatus::PutBackStatus(const Look& look, QWidget* parent)
    : QWidget(parent),
      look_(look),
      text_(screenText(Theme::captionFont(), look.ink, TextWrap::oneLine)),
      badgeSymbol_(new SymbolLabel(10)),
      plainSymbol_(new SymbolLabel(11)),
      busy_(busyIndicator()) {
    auto* row = new QHBoxLayout(this);
    for (QWidget* lead : {busy_, static_cast<QWidget*>(badgeSymbol_), static_cast<QWidget*>(plainSymbol_)}) {
        row->addWidget(lead, 0, Qt::AlignVCenter);
    }
    row->addWidget(text_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Called directly because look_ already equals look here, so setLook would return before
    // showing anything.
    showLook(look);
}

void PutBackStatus::setLook(const Look& look) {
    if (look == look_) return;
    showLook(look);
}

void PutBackStatus::showLook(const Look& look) {
    look_ = look;
    const bool badge = look.form == Form::badge;
    const bool busy = look.form == Form::busy;
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(badge ? 8 : 0, badge ? 2 : 0, badge ? 8 : 0, badge ? 2 : 0);
    row->setSpacing(busy ? 6 : 4);
    busy_->setVisible(busy);
    badgeSymbol_->setVisible(badge);
    plainSymbol_->setVisible(look.form == Form::plain);
    // A busy look carries no symbol, so both symbol labels are left as they were, hidden.
    if (!busy) (badge ? badgeSymbol_ : plainSymbol_)->setSymbol(look.symbol, look.ink);
    Theme::styleText(*text_, busy ? Theme::captionFont() : Theme::captionMediumFont(), look.ink);
    text_->setText(look.text);
    setAccessibleName(look.text);
    update();
}

QString PutBackStatus::text() const { return text_->text(); }

void PutBackStatus::paintEvent(QPaintEvent*) {
    if (look_.form != Form::badge) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    // Half the height as radius rounds the ends fully: a badge 20 high gets 10.
    Shapes::fill(painter, shape, shape.height() / 2, look_.tint);
}

}  // namespace qm
