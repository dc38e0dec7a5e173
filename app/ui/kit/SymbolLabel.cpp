/*
 * Paints one symbol in a fixed square; setSymbol stores name and colour and asks for a repaint,
 * and paintEvent draws nothing while the name is empty.
 */
#include "app/ui/kit/SymbolLabel.h"

#include <QPainter>

#include "app/ui/kit/Symbols.h"

namespace qm {

SymbolLabel::SymbolLabel(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    // Clicks go through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolLabel::setSymbol(const std::string& symbol, const QColor& colour) {
    if (symbol == symbol_ && colour == colour_) return;
    symbol_ = symbol;
    colour_ = colour;
    setProperty("symbol", QString::fromStdString(symbol));
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    if (symbol_.empty()) return;
    QPainter painter(this);
    // The ratio is read at each paint, so the symbol stays sharp after a move to another screen.
    painter.drawPixmap(0, 0, Symbols::pixmap(symbol_, colour_, side_, devicePixelRatioF()));
}

}  // namespace qm
