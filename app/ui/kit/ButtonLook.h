#pragma once

#include <optional>

#include <QColor>
#include <QFont>

namespace qm {

// The three looks of the app's buttons: filled (the one action a screen leads to), outlined, and
// a bare link.
enum class ButtonStyle { primary, secondary, link };

// How a button of a style is drawn in one state; decided here, painted by ThemedButton.
struct ButtonLook {
    QColor text;
    std::optional<QColor> fill;
    std::optional<QColor> outline;
    // The whole button, background included: 0.4 when disabled, except for links, which look the
    // same either way.
    qreal opacity = 1;

    static ButtonLook of(ButtonStyle style, bool destructive, bool pressed, bool enabled);
    static const QFont& font(ButtonStyle style);
    // Padding left and right, and the fixed height (none: the label's own).
    static int horizontalPadding(ButtonStyle style);
    static std::optional<int> height(ButtonStyle style);
    static constexpr qreal cornerRadius = 6;

    bool operator==(const ButtonLook&) const = default;
};

}  // namespace qm
