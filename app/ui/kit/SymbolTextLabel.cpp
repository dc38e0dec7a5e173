/*
 * Puts a symbol label and a text label side by side, with the symbol sized from the font. The
 * constructor sets the first symbol through setSymbol, which can later change it without touching
 * the text.
 */
#include "app/ui/kit/SymbolTextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"

namespace qm {

// The symbol is 2 px larger than the font, 15 px beside 13 px text. The font must be sized in
// pixels, since pixelSize gives -1 for one sized in points.
SymbolTextLabel::SymbolTextLabel(const std::string& symbol, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this)), symbolSize_(font.pixelSize() + 2) {
    Theme::styleText(*text_, font, colour);
    text_->setTextFormat(Qt::PlainText);
    symbol_->setFixedSize(symbolSize_, symbolSize_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Kept at the top, so the symbol stays beside the first line when the text wraps.
    row->addWidget(symbol_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    setSymbol(symbol, colour);
}

void SymbolTextLabel::setText(const QString& text) { text_->setText(text); }

QString SymbolTextLabel::text() const { return text_->text(); }

// The colour applies to the symbol alone; the text keeps the one given to the constructor.
void SymbolTextLabel::setSymbol(const std::string& symbol, const QColor& colour) {
    symbol_->setProperty("symbol", QString::fromStdString(symbol));
    symbol_->setPixmap(Symbols::pixmap(symbol, colour, symbolSize_, devicePixelRatioF()));
}

void SymbolTextLabel::setWraps(bool wraps) {
    text_->setWordWrap(wraps);
    setSizePolicy(wraps ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

}  // namespace qm
