#pragma once

#include <string>

#include <QPushButton>

#include "app/ui/kit/ButtonLook.h"

namespace qm {

// A push button drawn in one of the app's three looks, with an optional symbol before its text.
// It is never a dialog's automatic default: a dialog that has a default sets it with
// setDefault. Space and Return click it while it has the focus.
class ThemedButton final : public QPushButton {
    Q_OBJECT

public:
    ThemedButton(ButtonStyle style, const QString& text, QWidget* parent = nullptr);

    ButtonStyle style() const { return style_; }
    bool destructive() const { return destructive_; }
    void setDestructive(bool destructive);
    // The symbol drawn before the text, kept in the "symbol" property; empty for none.
    void setSymbol(const std::string& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A link keeps this much room around its text for its focus ring.
    static constexpr int linkRingRoom = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF face() const;

    ButtonStyle style_;
    bool destructive_ = false;
    std::string symbol_;
};

}  // namespace qm
