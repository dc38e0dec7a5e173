/*
 * Holds the theme to fixed values: its colours, its fonts, and the palette, style and font it
 * gives the application. The colour and font tests walk tables and trace each entry's name, so a
 * failure tells which one is wrong. The last test changes state shared by the whole process: it
 * sets a dark palette, then applies the theme over it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "app/ui/kit/Theme.h"

namespace qm {
namespace {

// Two accessors that must lead to one colour, with its expected value. They are kept as functions
// returning references, so the test can compare the objects themselves and not just their values.
struct PaletteEntry {
    const char* name;
    const QColor& (*shellName)();
    const QColor& (*screenName)();
    const char* hex;
};

TEST(Theme, BothSetsOfNamesGiveTheOneFixedPalette) {
    const PaletteEntry palette[] = {
        {"canvas", Theme::canvas, Theme::blueWash, "#f3f8ff"},
        {"wash", Theme::wash, Theme::blueTint, "#eaf2fc"},
        {"surface", Theme::surface, Theme::white, "#ffffff"},
        {"surfacePressed", Theme::surfacePressed, Theme::rowStripe, "#f7fafe"},
        {"border", Theme::border, Theme::border, "#d7e6f5"},
        {"borderStrong", Theme::borderStrong, Theme::strongBorder, "#b9d0e8"},
        {"sky", Theme::sky, Theme::lightBlue, "#81c7ff"},
        {"cyan", Theme::cyan, Theme::cyan, "#2ebee6"},
        {"accent", Theme::accent, Theme::blue, "#1479c9"},
        {"accentPressed", Theme::accentPressed, Theme::darkBlue, "#1169b0"},
        {"ink", Theme::ink, Theme::ink, "#18324d"},
        {"inkSecondary", Theme::inkSecondary, Theme::secondaryText, "#5b7290"},
        {"inkTertiary", Theme::inkTertiary, Theme::tertiaryText, "#8396ad"},
        {"danger", Theme::danger, Theme::red, "#c62828"},
        {"dangerTint", Theme::dangerTint, Theme::redBackground, "#fdecec"},
        {"dangerBorder", Theme::dangerBorder, Theme::redBorder, "#e6b4b4"},
        {"success", Theme::success, Theme::green, "#1f8a4c"},
        {"successTint", Theme::successTint, Theme::greenBackground, "#e6f6ec"},
        {"warning", Theme::warning, Theme::amber, "#b86e00"},
        {"warningTint", Theme::warningTint, Theme::amberBackground, "#fff4e0"},
        {"slate", Theme::slate, Theme::slate, "#4a5d75"},
        {"slateTint", Theme::slateTint, Theme::neutralBackground, "#eef3f9"},
        {"accentTint", Theme::accentTint, Theme::paleBlue, "#e3eef9"},
        {"muted", Theme::muted, Theme::mutedText, "#6b7a8c"},
        {"mutedTint", Theme::mutedTint, Theme::greyBackground, "#f1f4f8"},
        {"dashedBorder", Theme::dashedBorder, Theme::greyBorder, "#c5d3e3"},
    };
    for (const auto& entry : palette) {
        SCOPED_TRACE(entry.name);
        // QColor gives its name as lower-case #rrggbb and leaves out alpha. The table must
        // therefore use lower case, and opacity needs its own check below.
        EXPECT_EQ(entry.shellName().name(), entry.hex);
        // Compares addresses, so two equal colours made separately would fail. Where a row has the
        // same function twice, such as border, it checks that repeated calls return the same
        // object.
        EXPECT_EQ(&entry.shellName(), &entry.screenName()) << "one colour, made once";
        EXPECT_EQ(entry.shellName().alpha(), 255);
    }
}

TEST(Theme, FontsArePixelSizedWithAHangulFallback) {
    struct Case {
        const char* name;
        const QFont& font;
        int pixelSize;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"body", Theme::bodyFont(), 13, QFont::Normal},
        {"bodyStrong", Theme::bodySemiboldFont(), 13, QFont::DemiBold},
        {"caption", Theme::captionFont(), 11, QFont::Normal},
        {"title", Theme::sheetTitleFont(), 17, QFont::DemiBold},
        {"heading", Theme::cardTitleFont(), 15, QFont::DemiBold},
        {"number", Theme::numberFont(), 13, QFont::Medium},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A font sized in points reports a pixel size of -1, so this also catches a font that was
        // given a point size.
        EXPECT_EQ(c.font.pixelSize(), c.pixelSize);
        EXPECT_EQ(c.font.weight(), c.weight);
        // This is the list of families asked for, not the one the system picked, so the check
        // holds on a machine without that font.
        EXPECT_TRUE(c.font.families().contains("Noto Sans CJK KR"));
    }
}

TEST(Theme, TheApplicationStaysLightWhateverTheDesktopSays) {
    // Needs a QApplication already made by the test program, since style, palette and font belong
    // to it.
    auto& application = *qobject_cast<QApplication*>(QCoreApplication::instance());
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    // Starting from dark colours keeps the checks below from passing on a palette that was light
    // already.
    application.setPalette(dark);

    Theme::applyTo(application);

    EXPECT_EQ(application.style()->name(), "fusion");
    // A palette keeps separate colours for windows with and without focus. Both groups are
    // checked, so a window must not change colour when it loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(QApplication::palette().color(group, QPalette::Window), Theme::canvas());
        EXPECT_EQ(QApplication::palette().color(group, QPalette::WindowText), Theme::ink());
        EXPECT_EQ(QApplication::palette().color(group, QPalette::Highlight), Theme::accent());
    }
    // The same 13 pixels as the body font in the test above.
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
}

}  // namespace
}  // namespace qm
