#pragma once

#include <string>

#include <QColor>
#include <QWidget>

namespace qm {

// One of the app's symbols on its own, square, in one colour, with no text. The name shown is
// kept in the "symbol" property, so tests read names rather than pixels.
class SymbolLabel final : public QWidget {
    Q_OBJECT

public:
    explicit SymbolLabel(int side, QWidget* parent = nullptr);

    void setSymbol(const std::string& symbol, const QColor& colour);
    const std::string& symbol() const { return symbol_; }
    const QColor& colour() const { return colour_; }

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
    std::string symbol_;
    QColor colour_;
};

}  // namespace qm
