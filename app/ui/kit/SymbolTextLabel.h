#pragma once

#include <string>

#include <QWidget>

class QLabel;

namespace qm {

// A symbol before a text in one colour and font: a card's title, a warning, a location's state.
// The text wraps when `wraps`; the symbol name stays in the "symbol" property for tests.
class SymbolTextLabel final : public QWidget {
    Q_OBJECT

public:
    SymbolTextLabel(const std::string& symbol, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setSymbol(const std::string& symbol, const QColor& colour);
    void setWraps(bool wraps);
    QLabel& textLabel() { return *text_; }

private:
    QLabel* symbol_;
    QLabel* text_;
    int symbolSize_;
};

}  // namespace qm
