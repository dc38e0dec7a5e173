#pragma once

#include <QMargins>
#include <QWidget>

class QLabel;

namespace qm {

class SymbolLabel;
class ThemedButton;

// A strip on the warning tint that says why something is held back: a warning triangle, a text
// of up to two lines and, when it has a text, a secondary button that leads to the remedy.
class WarningNotice : public QWidget {
    Q_OBJECT

public:
    explicit WarningNotice(QWidget* parent = nullptr);

    // Room kept clear around the tinted strip, inside the widget, so that a hidden notice takes
    // no room at all in the screen's layout.
    void setOuterMargins(const QMargins& margins);

    QLabel& label() { return *label_; }
    ThemedButton& button() { return *button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The text, and the button's label (empty: no button).
    void present(const QString& text, const QString& buttonText);

private:
    static constexpr QMargins innerMargins{12, 8, 12, 8};

    QMargins outer_;
    SymbolLabel* symbol_;
    QLabel* label_;
    ThemedButton* button_;
};

}  // namespace qm
