/*
 * Holds the colours and fonts as values built on first use and puts them in force for the whole
 * application. The named fonts all come from systemFont, which starts from the application's
 * current font, so the application object must exist before the first of them is asked for.
 * applyTo sets style, palette and font application-wide, while styleText overrides font and text
 * colour on a single widget.
 */
#include "app/ui/kit/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace qm {

namespace {

// The family Korean text falls back to; fonts-noto-cjk on Debian, and present on most desktops.
constexpr auto hangulFamily = "Noto Sans CJK KR";

}  // namespace

// Each use defines one accessor. The reference it returns points to a function-local static, so
// callers may keep it while the program runs.
#define QM_THEME_COLOUR(name, r, g, b)                \
    const QColor& Theme::name() {                     \
        static const QColor colour = QColor(r, g, b); \
        return colour;                                \
    }

// The second set of names in the header forwards to these accessors, so a value changed here
// changes under both names. The header's comments repeat the numbers and need the same change.
QM_THEME_COLOUR(canvas, 243, 248, 255)
QM_THEME_COLOUR(wash, 234, 242, 252)
QM_THEME_COLOUR(surface, 255, 255, 255)
QM_THEME_COLOUR(surfacePressed, 247, 250, 254)
QM_THEME_COLOUR(border, 215, 230, 245)
QM_THEME_COLOUR(borderStrong, 185, 208, 232)
QM_THEME_COLOUR(sky, 129, 199, 255)
QM_THEME_COLOUR(cyan, 46, 190, 230)
QM_THEME_COLOUR(accent, 20, 121, 201)
QM_THEME_COLOUR(accentPressed, 17, 105, 176)
QM_THEME_COLOUR(ink, 24, 50, 77)
QM_THEME_COLOUR(inkSecondary, 91, 114, 144)
QM_THEME_COLOUR(inkTertiary, 131, 150, 173)
QM_THEME_COLOUR(danger, 198, 40, 40)
QM_THEME_COLOUR(dangerTint, 253, 236, 236)
QM_THEME_COLOUR(dangerBorder, 230, 180, 180)
QM_THEME_COLOUR(success, 31, 138, 76)
QM_THEME_COLOUR(successTint, 230, 246, 236)
QM_THEME_COLOUR(warning, 184, 110, 0)
QM_THEME_COLOUR(warningTint, 255, 244, 224)
QM_THEME_COLOUR(slate, 74, 93, 117)
QM_THEME_COLOUR(slateTint, 238, 243, 249)
QM_THEME_COLOUR(accentTint, 227, 238, 249)
QM_THEME_COLOUR(muted, 107, 122, 140)
QM_THEME_COLOUR(mutedTint, 241, 244, 248)
QM_THEME_COLOUR(dashedBorder, 197, 211, 227)

#undef QM_THEME_COLOUR

QFont Theme::systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    QStringList families = font.families();
    // Without this the list set below could hold the Hangul family alone and lose the system's
    // own.
    if (families.isEmpty()) families.append(font.family());
    // Added last, so it serves only characters the earlier families lack. Once applyTo has run,
    // the application font already contains it, and the check prevents a second entry.
    if (!families.contains(hangulFamily)) families.append(hangulFamily);
    font.setFamilies(families);
    // A size in pixels replaces any point size the desktop font had, so text keeps its proportion
    // to layouts measured in pixels.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Like the other named fonts, built once: the families are those of the application font at the
// first call, and a later change of that font does not reach it.
const QFont& Theme::bodyFont() {
    static const QFont font = systemFont(13);
    return font;
}

const QFont& Theme::bodyStrongFont() {
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

const QFont& Theme::bodyMediumFont() {
    static const QFont font = systemFont(13, QFont::Medium);
    return font;
}

const QFont& Theme::captionFont() {
    static const QFont font = systemFont(11);
    return font;
}

const QFont& Theme::captionStrongFont() {
    static const QFont font = systemFont(11, QFont::DemiBold);
    return font;
}

const QFont& Theme::captionMediumFont() {
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& Theme::hintFont() {
    static const QFont font = systemFont(10, QFont::Medium);
    return font;
}

const QFont& Theme::titleFont() {
    static const QFont font = systemFont(17, QFont::DemiBold);
    return font;
}

const QFont& Theme::headingFont() {
    static const QFont font = systemFont(15, QFont::DemiBold);
    return font;
}

const QFont& Theme::numberFont() {
    // The system families draw their digits at one width already; Qt 6.4 has no switch for it.
    return bodyMediumFont();
}

// Starts from the widget's own palette, so the other roles stay as they are. Labels draw with
// WindowText and input widgets with Text, hence both. Setting a role without a group covers the
// disabled state too, so a styled label does not turn grey when disabled.
void Theme::styleText(QWidget& widget, const QFont& font, const QColor& colour) {
    widget.setFont(font);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

void Theme::applyTo(QApplication& application) {
    application.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    // Writes the active, inactive and disabled groups alike, so a window looks the same when it
    // loses the focus.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Window, canvas());
    set(QPalette::WindowText, ink());
    set(QPalette::Base, surface());
    set(QPalette::AlternateBase, surfacePressed());
    set(QPalette::Text, ink());
    set(QPalette::PlaceholderText, inkTertiary());
    set(QPalette::Button, surface());
    set(QPalette::ButtonText, ink());
    set(QPalette::BrightText, surface());
    set(QPalette::Highlight, accent());
    set(QPalette::HighlightedText, surface());
    set(QPalette::Link, accent());
    set(QPalette::LinkVisited, accentPressed());
    set(QPalette::ToolTipBase, surface());
    set(QPalette::ToolTipText, ink());
    set(QPalette::Light, surface());
    set(QPalette::Midlight, border());
    set(QPalette::Mid, borderStrong());
    set(QPalette::Dark, dashedBorder());
    set(QPalette::Shadow, inkTertiary());
    // Must follow the calls above, which also write the disabled group and would overwrite this
    // grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, inkTertiary());
    }
    application.setPalette(palette);
    // If this is the first call of bodyFont, it takes its families from the desktop's font, which
    // is still the application font at this point.
    application.setFont(bodyFont());
}

}  // namespace qm
