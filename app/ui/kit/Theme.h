#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

namespace qm {

// The one light palette and the fonts every window draws with. The shell and the review name
// the colours by their role on the main window; the plan, put-back and settings screens use the
// second set of names below, which are the same colours. Each value is made once, on first use
// (safely from any thread), and never changes; the desktop's own theme never reaches it.
class Theme {
public:
    static const QColor& canvas();          // 243, 248, 255: page background behind panes and cards
    static const QColor& wash();            // 234, 242, 252: sunken fill of the class tab strip
    static const QColor& surface();         // white: face of cards, panes and controls
    static const QColor& surfacePressed();  // 247, 250, 254: pressed face of a secondary button
    static const QColor& border();          // 215, 230, 245: hairlines, ordinary outlines
    static const QColor& borderStrong();    // 185, 208, 232: outlines of controls
    static const QColor& sky();             // 129, 199, 255
    static const QColor& cyan();            // 46, 190, 230
    static const QColor& accent();          // 20, 121, 201: primary button, marked checkbox, links
    static const QColor& accentPressed();   // 17, 105, 176
    static const QColor& ink();             // 24, 50, 77: primary text
    static const QColor& inkSecondary();    // 91, 114, 144
    static const QColor& inkTertiary();     // 131, 150, 173
    static const QColor& danger();          // 198, 40, 40
    static const QColor& dangerTint();      // 253, 236, 236
    static const QColor& dangerBorder();    // 230, 180, 180
    static const QColor& success();         // 31, 138, 76
    static const QColor& successTint();     // 230, 246, 236
    static const QColor& warning();         // 184, 110, 0
    static const QColor& warningTint();     // 255, 244, 224
    static const QColor& slate();           // 74, 93, 117
    static const QColor& slateTint();       // 238, 243, 249
    static const QColor& accentTint();      // 227, 238, 249
    static const QColor& muted();           // 107, 122, 140
    static const QColor& mutedTint();       // 241, 244, 248: also the face of a disabled checkbox
    static const QColor& dashedBorder();    // 197, 211, 227

    // The same colours under the names of the plan, put-back and settings screens.
    static const QColor& blueWash() { return canvas(); }
    static const QColor& blueTint() { return wash(); }
    static const QColor& white() { return surface(); }
    static const QColor& rowStripe() { return surfacePressed(); }
    static const QColor& strongBorder() { return borderStrong(); }
    static const QColor& lightBlue() { return sky(); }
    static const QColor& blue() { return accent(); }
    static const QColor& darkBlue() { return accentPressed(); }
    static const QColor& secondaryText() { return inkSecondary(); }
    static const QColor& tertiaryText() { return inkTertiary(); }
    static const QColor& red() { return danger(); }
    static const QColor& redBackground() { return dangerTint(); }
    static const QColor& redBorder() { return dangerBorder(); }
    static const QColor& green() { return success(); }
    static const QColor& greenBackground() { return successTint(); }
    static const QColor& amber() { return warning(); }
    static const QColor& amberBackground() { return warningTint(); }
    static const QColor& neutralBackground() { return slateTint(); }
    static const QColor& paleBlue() { return accentTint(); }
    static const QColor& mutedText() { return muted(); }
    static const QColor& greyBackground() { return mutedTint(); }
    static const QColor& greyBorder() { return dashedBorder(); }

    static const QFont& bodyFont();           // 13 px regular
    static const QFont& bodyStrongFont();     // 13 px semibold
    static const QFont& bodyMediumFont();     // 13 px medium
    static const QFont& captionFont();        // 11 px regular
    static const QFont& captionStrongFont();  // 11 px semibold: badges
    static const QFont& captionMediumFont();  // 11 px medium: counts
    static const QFont& hintFont();           // 10 px medium: a tab's key hint
    static const QFont& titleFont();          // 17 px semibold
    static const QFont& headingFont();        // 15 px semibold
    static const QFont& numberFont();         // 13 px medium, digits of equal width

    static const QFont& bodySemiboldFont() { return bodyStrongFont(); }
    static const QFont& sheetTitleFont() { return titleFont(); }
    static const QFont& cardTitleFont() { return headingFont(); }

    // The system font at a pixel size and weight, with a Hangul fallback so Korean never shows
    // boxes whatever the first family lacks. Needs the application to exist.
    static QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

    // Gives a text widget (a label) a font and a text colour of the palette.
    static void styleText(QWidget& widget, const QFont& font, const QColor& colour);

    // Fusion style, this palette in every colour group and the body font, whatever the desktop's
    // theme is.
    static void applyTo(QApplication& application);
};

}  // namespace qm
