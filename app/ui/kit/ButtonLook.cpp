/*
 * Turns a button's style and state into the colours, opacity, font and measures to draw it with;
 * results depend only on the arguments and the theme.
 */
#include "app/ui/kit/ButtonLook.h"

#include "app/ui/kit/Theme.h"

namespace qm {

ButtonLook ButtonLook::of(ButtonStyle style, bool destructive, bool pressed, bool enabled) {
    const qreal opacity = enabled ? 1 : 0.4;
    switch (style) {
        case ButtonStyle::primary: {
            // Destructive is tested first, so such a button keeps the danger fill while pressed.
            const QColor fill = destructive ? Theme::danger() : pressed ? Theme::accentPressed() : Theme::accent();
            return {Theme::surface(), fill, std::nullopt, opacity};
        }
        case ButtonStyle::secondary:
            return {destructive ? Theme::danger() : Theme::ink(), pressed ? Theme::surfacePressed() : Theme::surface(),
                    destructive ? Theme::dangerBorder() : Theme::borderStrong(), opacity};
        case ButtonStyle::link:
            // Leaves the switch for the return below, where a link gets neither fill nor border.
            break;
    }
    return {pressed ? Theme::accentPressed() : Theme::accent(), std::nullopt, std::nullopt, 1};
}

const QFont& ButtonLook::font(ButtonStyle style) {
    return style == ButtonStyle::primary ? Theme::bodyStrongFont() : Theme::bodyMediumFont();
}

int ButtonLook::horizontalPadding(ButtonStyle style) { return style == ButtonStyle::link ? 0 : 12; }

// A link has no fixed height, so callers must handle an empty result.
std::optional<int> ButtonLook::height(ButtonStyle style) {
    if (style == ButtonStyle::link) return std::nullopt;
    return 28;
}

}  // namespace qm
