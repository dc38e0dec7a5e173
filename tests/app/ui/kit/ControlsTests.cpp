/*
 * Tests the kit's controls in two ways: the static look functions are compared with tables, and
 * real widgets are shown in a window and read pixel by pixel. The tables cover combinations of
 * state cheaply, while the pixel checks show that the painting uses the look it was given.
 * WhitePage gives most of the pixel tests a known background, and controls must be added to it
 * before it is shown. Other tests cover clicks and keys, accessible names in two languages, and
 * layout in narrow windows.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/model/LanguageChoice.h"
#include "app/ui/kit/ButtonLook.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClassBadge.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "tests/app/ui/kit/KitTestSupport.h"

namespace qm {
namespace {

using Mark = ReviewCheckbox::Mark;
using testing::pixelOf;
using testing::sameColour;

// A white page the controls are shown on, so grabs blend them over white.
struct WhitePage {
    // The column is installed as the layout of the page, so it must be declared after it. The
    // controls added later become children of the page and are deleted with it.
    QWidget page;
    QVBoxLayout* column = new QVBoxLayout(&page);

    WhitePage() {
        // Makes the page paint its own background from the palette set below, so a half
        // transparent control blends with a known white.
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Theme::surface());
        page.setPalette(palette);
    }
    // Left alignment leaves the control at its preferred size instead of stretching it, which the
    // fixed pixel positions and width checks rely on. The page takes ownership; the returned
    // reference is good for as long as the page lives.
    template <typename Control>
    Control& add(Control* control) {
        column->addWidget(control, 0, Qt::AlignLeft);
        return *control;
    }
    // Pixels are worth reading only after the window is exposed and laid out, so call this after
    // the last add().
    void show() {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
};

TEST(ReviewCheckbox, FillOutlineAndGlyphFollowMarkAndEnabled) {
    struct Case {
        Mark mark;
        bool enabled;
        ReviewCheckbox::Look look;
    };
    // When enabled, on and mixed share fill and outline, and the glyph alone tells them apart.
    // When disabled, all three marks share one muted fill and border. The hex values pin colours
    // that the Theme calls would let drift.
    const Case cases[] = {
        {Mark::off, true, {Theme::surface(), Theme::borderStrong(), ""}},
        {Mark::on, true, {Theme::accent(), Theme::accent(), "checkmark"}},
        {Mark::mixed, true, {QColor("#1479C9"), QColor("#1479C9"), "minus"}},
        {Mark::off, false, {Theme::mutedTint(), Theme::border(), ""}},
        {Mark::on, false, {QColor("#F1F4F8"), Theme::border(), "checkmark"}},
        {Mark::mixed, false, {Theme::mutedTint(), Theme::border(), "minus"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReviewCheckbox::look(c.mark, c.enabled), c.look)
            << static_cast<int>(c.mark) << (c.enabled ? " enabled" : " disabled");
    }
}

TEST(ReviewCheckbox, DrawsItsLookAndReadsItsMarkInTheLanguageChosen) {
    auto localizer = testing::kitLocalizer();
    WhitePage host;
    auto& disabledOn =
        host.add(new ReviewCheckbox(Mark::on, false, "Protected items never carry a checkbox", *localizer));
    auto& mixed = host.add(new ReviewCheckbox(Mark::mixed, true, "", *localizer));
    auto& off = host.add(new ReviewCheckbox(Mark::off, true, "", *localizer));
    host.show();

    // Box edge 3 px in; its fill 2.5 px inside the edge, clear of the glyph; its outline the
    // edge's first pixel.
    const QPointF fill(3 + 2.5, 3 + 8), edge(3 + 0.5, 3 + 8), centre(11, 10.5);
    // The points come to (5.5, 11) for the fill and (3.5, 11) for the edge, measured from the
    // control's own corner. The half in x picks the middle of a pixel column and not the line
    // between two.
    EXPECT_TRUE(sameColour(pixelOf(host.page, disabledOn, fill), Theme::mutedTint()));
    EXPECT_TRUE(sameColour(pixelOf(host.page, disabledOn, edge), Theme::border()));
    // The glyph's name is published as a property, so it can be checked without recognising its
    // shape from pixels.
    EXPECT_EQ(disabledOn.property("symbol").toString(), "checkmark");
    EXPECT_TRUE(sameColour(pixelOf(host.page, mixed, fill), Theme::accent()));
    // At the centre a box without its glyph would show the accent fill, so white proves that the
    // minus is drawn.
    EXPECT_TRUE(sameColour(pixelOf(host.page, mixed, centre), Theme::surface())) << "white minus";
    EXPECT_TRUE(sameColour(pixelOf(host.page, off, edge), Theme::borderStrong()));
    EXPECT_EQ(disabledOn.toolTip(), "Protected items never carry a checkbox");

    // Asks for the name afresh on each call, so a later change of language or mark shows up. The
    // role is a button: activating it asks for a change and does not toggle the mark.
    const auto accessibleName = [](QWidget& widget) {
        auto* accessible = QAccessible::queryAccessibleInterface(&widget);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        return accessible->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(accessibleName(disabledOn), "Selected");
    EXPECT_EQ(accessibleName(mixed), "Partly selected");
    EXPECT_EQ(accessibleName(off), "Not selected");
    localizer->setChoice(LanguageChoice::korean);
    EXPECT_EQ(accessibleName(disabledOn), "선택됨");
    EXPECT_EQ(accessibleName(mixed), "일부 선택됨");
    // The mark changes after the language did, so the name has to combine the new mark with the
    // language now chosen.
    off.setMark(Mark::on);
    EXPECT_EQ(accessibleName(off), "선택됨");
}

TEST(ReviewCheckbox, ClicksReachTheActionOnlyWhenEnabledAndNeverChangeTheMark) {
    auto localizer = testing::kitLocalizer();
    WhitePage host;
    auto& disabledOn = host.add(new ReviewCheckbox(Mark::on, false, "", *localizer));
    auto& enabledOff = host.add(new ReviewCheckbox(Mark::off, true, "", *localizer));
    host.show();
    // The spies watch the signal that the owner would connect to, so a count of 0 means the owner
    // would hear nothing.
    QSignalSpy disabledClicks(&disabledOn, &QAbstractButton::clicked);
    QSignalSpy enabledClicks(&enabledOff, &QAbstractButton::clicked);

    QTest::mouseClick(&disabledOn, Qt::LeftButton);
    QTest::keyClick(&disabledOn, Qt::Key_Space);
    EXPECT_EQ(disabledClicks.count(), 0);
    EXPECT_EQ(disabledOn.mark(), Mark::on);

    enabledOff.setFocus();
    QTest::mouseClick(&enabledOff, Qt::LeftButton);
    QTest::keyClick(&enabledOff, Qt::Key_Space);
    QTest::keyClick(&enabledOff, Qt::Key_Return);
    // One mouse click, Space and Return make 3. The mark is still off, because changing it is left
    // to the owner through setMark.
    EXPECT_EQ(enabledClicks.count(), 3);
    EXPECT_EQ(enabledOff.mark(), Mark::off);
}

TEST(ButtonLook, PressedDestructiveAndDisabledStates) {
    struct Case {
        const char* name;
        ButtonStyle style;
        bool destructive, pressed, enabled;
        ButtonLook look;
    };
    // A look lists text colour, fill, border and opacity. Destructive outranks pressed on a
    // primary button, whose fill stays danger while held down; on a secondary one pressing still
    // changes the fill, and the danger colours go to text and border. Disabled means an opacity of
    // 0.4 for primary and secondary, while a link stays at 1 and has neither fill nor border.
    const Case cases[] = {
        {"primary", ButtonStyle::primary, false, false, true, {Theme::surface(), Theme::accent(), {}, 1}},
        {"primary pressed", ButtonStyle::primary, false, true, true, {Theme::surface(), Theme::accentPressed(), {}, 1}},
        {"destructive primary pressed",
         ButtonStyle::primary,
         true,
         true,
         true,
         {Theme::surface(), Theme::danger(), {}, 1}},
        {"disabled primary", ButtonStyle::primary, false, false, false, {Theme::surface(), QColor("#1479C9"), {}, 0.4}},
        {"secondary",
         ButtonStyle::secondary,
         false,
         false,
         true,
         {Theme::ink(), Theme::surface(), Theme::borderStrong(), 1}},
        {"destructive secondary pressed",
         ButtonStyle::secondary,
         true,
         true,
         true,
         {Theme::danger(), Theme::surfacePressed(), Theme::dangerBorder(), 1}},
        {"disabled secondary",
         ButtonStyle::secondary,
         false,
         false,
         false,
         {Theme::ink(), Theme::surface(), Theme::borderStrong(), 0.4}},
        {"link", ButtonStyle::link, false, false, true, {Theme::accent(), {}, {}, 1}},
        {"link pressed", ButtonStyle::link, false, true, true, {Theme::accentPressed(), {}, {}, 1}},
        {"disabled link", ButtonStyle::link, false, false, false, {Theme::accent(), {}, {}, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonLook::of(c.style, c.destructive, c.pressed, c.enabled), c.look) << c.name;
}

TEST(ThemedButton, DrawsItsFillAtItsStateAndAFocusFrame) {
    WhitePage host;
    auto& disabled = host.add(new ThemedButton(ButtonStyle::primary, "Review Deletion Plan"));
    disabled.setEnabled(false);
    auto& pressedDestructive = host.add(new ThemedButton(ButtonStyle::primary, "Remove"));
    pressedDestructive.setDestructive(true);
    // Keeps the button looking pressed for the whole test, without a mouse press that would have
    // to be released.
    pressedDestructive.setDown(true);
    auto& pressed = host.add(new ThemedButton(ButtonStyle::primary, "Review Deletion Plan"));
    pressed.setDown(true);
    auto& secondary = host.add(new ThemedButton(ButtonStyle::secondary, "Cancel"));
    host.show();

    // The button is 28 high and 24 wider than its text. The point (4, 14) used below is therefore
    // at half height, in the padding to the left of the letters.
    EXPECT_EQ(disabled.height(), 28);
    EXPECT_EQ(disabled.width(),
              QFontMetrics(ButtonLook::font(ButtonStyle::primary)).horizontalAdvance("Review Deletion Plan") + 24);
    const QPointF face(4, 14);
    // Opacity 0.4 over white keeps 40 percent of each channel and adds 60 percent of 255: the red
    // of #1479C9, 20, becomes 8 + 153 = 161.
    EXPECT_TRUE(sameColour(pixelOf(host.page, disabled, face), testing::overWhite(QColor("#1479C9"), 0.4)));
    EXPECT_TRUE(sameColour(pixelOf(host.page, pressedDestructive, face), Theme::danger()));
    EXPECT_TRUE(sameColour(pixelOf(host.page, pressed, face), Theme::accentPressed()));

    const QPointF edge(0.5, 14);
    EXPECT_TRUE(sameColour(pixelOf(host.page, secondary, edge), Theme::borderStrong()));
    secondary.setFocus(Qt::TabFocusReason);
    // The window system may activate the window some time after exposing it, and focus arrives
    // only then, so this waits instead of checking once.
    QTRY_VERIFY(secondary.hasFocus());
    // The same pixel held the border a moment ago, so the focus frame is drawn over the border and
    // needs no room outside the button.
    EXPECT_TRUE(sameColour(pixelOf(host.page, secondary, edge), Theme::accent()));
}

// An ordinary push button in a QDialog is auto-default, so Return in a text field would press one
// of them. Here that could start a removal while the user is typing, so a ThemedButton must opt
// out until setDefault names it.
TEST(ThemedButton, ADialogHasNoDefaultButtonUnlessOneIsNamed) {
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    auto* cancel = new ThemedButton(ButtonStyle::secondary, "Cancel", &dialog);
    auto* remove = new ThemedButton(ButtonStyle::primary, "Remove", &dialog);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(field);
    column->addWidget(cancel);
    column->addWidget(remove);
    QSignalSpy cancelled(cancel, &QAbstractButton::clicked);
    QSignalSpy removed(remove, &QAbstractButton::clicked);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Return);
    // Counts cannot be negative, so a sum of 0 means that neither button was pressed.
    EXPECT_EQ(cancelled.count() + removed.count(), 0);

    // Naming one button is enough: Return in the same field now presses it, and the other stays
    // silent.
    remove->setDefault(true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
}

TEST(Badges, KeepTheirIdealSizeInANarrowRowAndFollowTheLanguage) {
    auto localizer = testing::kitLocalizer();
    // A row narrower than its texts: the label gives way, the badges do not.
    QWidget row;
    row.setFixedWidth(200);
    auto* line = new QHBoxLayout(&row);
    auto* name = new QLabel("~/Library/Application Support/Quillmoor/Reports");
    // A label without wrapping normally refuses to be narrower than its text. Ignoring its
    // horizontal hint lets it shrink, so the 200 pixels go to the badges first.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* count = new CountBadge("1,024");
    auto* badge = new ClassBadge(ClassStyle::forItemClass(ItemClass::notInspected), *localizer);
    line->addWidget(name);
    line->addWidget(count);
    line->addWidget(badge);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    EXPECT_EQ(count->size(), count->sizeHint());
    // Matching the size hint proves little if the hint itself is too small, so the width is also
    // compared with the text it has to hold.
    EXPECT_GT(count->width(), QFontMetrics(Theme::captionFont()).horizontalAdvance("1,024"));
    EXPECT_EQ(badge->size(), badge->sizeHint());
    EXPECT_EQ(badge->property("symbol").toString(), "eye.slash");
    EXPECT_EQ(badge->accessibleName(), "Not inspected");

    localizer->setChoice(LanguageChoice::korean);
    EXPECT_EQ(badge->text(), "검사 안 함");
    EXPECT_EQ(badge->accessibleName(), "검사 안 함");
    // The text changes at once, but the new size arrives with the next layout pass, so this
    // comparison is retried until it holds.
    QTRY_COMPARE(badge->size(), badge->sizeHint());
}

TEST(Badges, OnlyTheNotInspectedBadgeIsOutlined) {
    auto localizer = testing::kitLocalizer();
    WhitePage host;
    auto& notInspected = host.add(new ClassBadge(ClassStyle::forItemClass(ItemClass::notInspected), *localizer));
    auto& reviewFirst = host.add(new ClassBadge(ClassStyle::forItemClass(ItemClass::reviewFirst), *localizer));
    host.show();
    // Along the top edge, past the rounded end: the dash (3 drawn, 2 left out, from the start of
    // the outline) or the tint.
    bool dashSeen = false;
    // A dash and its gap take 3 + 2 = 5 pixels, so the ten from 12 to 21 cover two full periods
    // and must meet a dash wherever the pattern starts.
    for (int x = 12; x < 22; ++x)
        dashSeen |= sameColour(pixelOf(host.page, notInspected, QPointF(x + 0.5, 0.5)), Theme::dashedBorder(), 6);
    EXPECT_TRUE(dashSeen);
    // Here all ten pixels must match, since a single one in another colour would mean an outline.
    for (int x = 12; x < 22; ++x)
        EXPECT_TRUE(sameColour(pixelOf(host.page, reviewFirst, QPointF(x + 0.5, 0.5)), Theme::warningTint()));
}

TEST(Card, PlainIsWhiteWithAHairlineAndDashedIsMuted) {
    WhitePage host;
    auto& plain = host.add(new Card(false));
    plain.content().addWidget(new QLabel("Always keep"));
    auto& dashed = host.add(new Card(true));
    dashed.content().addWidget(new QLabel("No reports yet"));
    host.show();
    // The middle of the top edge is far from the rounded corners, and y = 0.5 is the centre of its
    // first pixel row, where a one pixel line lies.
    const QPointF inside(8, 8), edgeAfterCorner(plain.width() / 2.0 + 0.5, 0.5);
    EXPECT_TRUE(sameColour(pixelOf(host.page, plain, inside), Theme::surface()));
    EXPECT_TRUE(sameColour(pixelOf(host.page, plain, edgeAfterCorner), Theme::border()));
    EXPECT_TRUE(sameColour(pixelOf(host.page, dashed, inside), Theme::mutedTint()));
    // 4 drawn, 3 left out: seven pixels in a row along the top hold both.
    bool drawn = false, gap = false;
    for (int x = 20; x < 27; ++x) {
        const auto pixel = pixelOf(host.page, dashed, QPointF(x + 0.5, 0.5));
        drawn |= sameColour(pixel, Theme::dashedBorder(), 6);
        gap |= sameColour(pixel, Theme::mutedTint(), 6);
    }
    // Both must be seen: a solid line would give no gap, and a card without an outline would give
    // no dash.
    EXPECT_TRUE(drawn && gap);
}

TEST(TextBlocks, LongTextsWrapFromTheirEdgeAndNeverLoseALine) {
    const QString longText =
        "Protected items never carry a checkbox. Turning a rule off is an explicit choice and asks first; scans and "
        "every removal re-check protection.";
    QWidget page;
    // The width is fixed while the height stays free, so the long text has to wrap and the window
    // can grow to hold it.
    page.setFixedWidth(320);
    auto* column = new QVBoxLayout(&page);
    auto* header = new ScreenHeader("Protection & exclusions", longText);
    auto* shortHeader = new ScreenHeader("Reports", "Saved cleanups.");
    auto* row =
        new KeyValueRow("Location", "~/Library/Application Support/Quillmoor/Reports/quill-moor-20250101-120000");
    column->addWidget(header);
    column->addWidget(shortHeader);
    column->addWidget(row);
    column->addStretch();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const int lineHeight = QFontMetrics(Theme::bodyFont()).lineSpacing();
    // At 320 wide the subtitle needs at least three lines. A label cut to one line would keep its
    // text but fail on height.
    EXPECT_GE(header->subtitleLabel().height(), 3 * lineHeight) << "wrapped, not cut";
    EXPECT_EQ(header->subtitleLabel().x(), header->titleLabel().x());
    EXPECT_EQ(shortHeader->titleLabel().x(), 0);
    EXPECT_EQ(shortHeader->width(), header->width()) << "full width, leading edge, even when short";
    // QRect::bottom() is the last row inside the rectangle, so one more is taken off to count the
    // free rows. A title in rows 0 to 19 with a subtitle at 24 gives 24 - 19 - 1 = 4.
    EXPECT_EQ(header->subtitleLabel().y() - header->titleLabel().geometry().bottom() - 1, 4);

    EXPECT_EQ(row->keyLabel().x(), 0);
    EXPECT_GE(row->valueLabel().height(), 2 * lineHeight);
    EXPECT_EQ(row->valueLabel().y(), row->keyLabel().y()) << "first lines share a baseline";
    // The alignment may also hold a vertical flag, so the right flag is tested by itself and not
    // by equality.
    EXPECT_TRUE(row->valueLabel().alignment() & Qt::AlignRight);
    // right() is likewise the last column inside, so this is the true gap between key and value:
    // 12 or more, however long the value is.
    EXPECT_GE(row->valueLabel().x() - row->keyLabel().geometry().right() - 1, 12);
}

// A file name may hold line breaks: the one-line label of a name or path shows each as a space,
// wide or elided, exactly as the same text with spaces, and keeps the text as it is.
TEST(MiddleElidedLabel, ALineBreakShowsAsASpaceOnItsOneLine) {
    // Replacement goes character by character, so "\r\n" becomes two spaces and not one. The
    // paragraph separator is a single character that Qt also treats as a break.
    const struct {
        QString breaks;
        QString spaces;
    } cases[] = {{"\n", " "}, {"\r\n", "  "}, {QString(QChar::ParagraphSeparator), " "}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.spaces.size());
        const QString name = "weird" + each.breaks + "name installer.dmg";
        MiddleElidedLabel broken(name, Theme::bodyFont(), Theme::ink());
        MiddleElidedLabel spaced("weird" + each.spaces + "name installer.dmg", Theme::bodyFont(), Theme::ink());
        // The name is kept with its breaks, so code that reads fullText() gets the real file name
        // and not the one displayed.
        EXPECT_EQ(broken.fullText(), name);
        // A label that measured the break as a new line would ask for more height and less width
        // than its twin.
        EXPECT_EQ(broken.sizeHint(), spaced.sizeHint());
        // The width of 400 is the wide case and 90 forces the middle to be left out. The labels
        // are not shown; resizing them is enough to update text().
        for (const int width : {400, 90}) {
            broken.resize(width, broken.sizeHint().height());
            spaced.resize(width, spaced.sizeHint().height());
            EXPECT_EQ(broken.text().toStdString(), spaced.text().toStdString()) << width;
        }
    }
}

}  // namespace
}  // namespace qm
