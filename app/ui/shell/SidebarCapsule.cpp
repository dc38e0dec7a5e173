/*
 * Lays out a symbol and a one-line label in a row and paints a rounded tint behind them. The
 * caption is empty until setText() is called.
 */
#include "app/ui/shell/SidebarCapsule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"

namespace qm {

SidebarCapsule::SidebarCapsule(const std::string& symbol, QWidget* parent)
    : QWidget(parent), text_(screenText(Theme::captionFont(), Theme::ink(), TextWrap::oneLine)) {
    setProperty("symbol", QString::fromStdString(symbol));
    // Maximum makes the size hint the widest the capsule gets, so it hugs its caption.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(symbol, Theme::ink(), 11, devicePixelRatioF()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    row->addWidget(icon);
    row->addWidget(text_);
}

void SidebarCapsule::setText(const QString& text) {
    text_->setText(text);
    // The caption belongs to the child label; assistive tools need the name on the capsule itself.
    setAccessibleName(text);
}

QString SidebarCapsule::text() const { return text_->text(); }

void SidebarCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Dividing by 2.0 keeps the half of an odd height: 25 gives 12.5.
    Shapes::fill(painter, rect(), height() / 2.0, Theme::accentTint());
}

}  // namespace qm
