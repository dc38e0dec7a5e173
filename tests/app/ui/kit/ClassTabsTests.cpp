/*
 * Checks the strip of class tabs as a user meets it: clicks and keys, colours, widths, and texts
 * in two languages. ShownTabs puts a real strip in an exposed window of a given width, because
 * geometry and pixels mean something only after layout. A tab merely announces the filter it
 * stands for through the chosen signal; the selection moves when the owner calls setCurrent, and
 * the tests play that owner. Changes to the language or selection are made on the live strip,
 * followed by a turn of the event loop where geometry is read afterwards.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/model/LanguageChoice.h"
#include "app/ui/kit/ClassTab.h"
#include "app/ui/kit/ClassTabs.h"
#include "app/ui/kit/Theme.h"
#include "tests/app/ui/kit/KitTestSupport.h"

namespace qm {
namespace {

using testing::pixelOf;
using testing::sameColour;

// The page is destroyed before the localizer and takes the tabs with it, so the tabs do not
// outlive the localizer they refer to. Keep the localizer declared first.
struct ShownTabs {
    std::unique_ptr<Localizer> localizer = testing::kitLocalizer();
    QWidget page;
    ClassTabs* tabs = new ClassTabs(*localizer);

    explicit ShownTabs(int width) {
        page.setFixedWidth(width);
        auto* column = new QVBoxLayout(&page);
        // Adding the strip to the layout makes the page its parent, and so its owner.
        column->addWidget(tabs);
        // The stretch takes the spare height, so the tabs are not pulled taller than they ask to
        // be.
        column->addStretch();
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    std::vector<QRect> geometries() const {
        std::vector<QRect> result;
        for (int position = 0; position < ClassTabs::count; ++position)
            result.push_back(tabs->tab(position).geometry());
        return result;
    }
};

TEST(ClassTabs, ATabAsksForItsFilterAndTheOwnerMovesTheSelection) {
    ShownTabs shown(800);
    QSignalSpy chosen(shown.tabs, &ClassTabs::chosen);
    EXPECT_TRUE(shown.tabs->tab(0).selected());

    QTest::mouseClick(&shown.tabs->tab(4), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(shown.tabs->tab(0).selected()) << "the owner of the filter decides";

    shown.tabs->setCurrent(3);  // as the View menu's ⌘4 does
    for (int position = 0; position < ClassTabs::count; ++position) {
        EXPECT_EQ(shown.tabs->tab(position).selected(), position == 3) << position;
    }
    // Tab 3 is already selected, yet both keys still announce it. The total of 3 is one mouse
    // click, Return and Space, which also shows that setCurrent emits nothing.
    shown.tabs->tab(3).setFocus();
    QTest::keyClick(&shown.tabs->tab(3), Qt::Key_Return);
    QTest::keyClick(&shown.tabs->tab(3), Qt::Key_Space);
    EXPECT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen.at(2).at(0).toInt(), 3);
}

TEST(ClassTabs, SelectionChangesColoursOnlyNeverGeometry) {
    ShownTabs shown(800);
    const auto before = shown.geometries();
    EXPECT_EQ(before[0].width(), ClassTab::idealWidth);
    EXPECT_EQ(before[0].height(), ClassTab::fixedHeight);

    shown.tabs->setCurrent(4);
    // Layout changes are posted as events. Without this turn of the event loop the old geometry
    // would be read even if the selection had changed it.
    QTest::qWait(0);
    EXPECT_EQ(shown.geometries(), before);

    auto& selected = shown.tabs->tab(4);
    auto& other = shown.tabs->tab(2);
    // Points are relative to the tab: x = 0.5 is the middle of its first pixel column, where an
    // outline would be, and x = 3 lies inside it. The selected tab differs in both places, while
    // another tab shows one colour throughout.
    const QPointF face(3, 20), edge(0.5, 20);
    EXPECT_TRUE(sameColour(pixelOf(shown.page, selected, face), Theme::surface()));
    EXPECT_TRUE(sameColour(pixelOf(shown.page, selected, edge), Theme::borderStrong()));
    EXPECT_TRUE(sameColour(pixelOf(shown.page, other, face), Theme::wash()));
    EXPECT_TRUE(sameColour(pixelOf(shown.page, other, edge), Theme::wash()));
}

TEST(ClassTabs, InANarrowStripTabsShrinkButKeepTheirTitlesWhole) {
    ShownTabs shown(420);
    for (int position = 0; position < ClassTabs::count; ++position) {
        auto& tab = shown.tabs->tab(position);
        // Five tabs share at most 420, an average of 84 each, so they must give up width. The
        // title is measured as one unbroken line, and 10 more must remain around it.
        const int title = QFontMetrics(Theme::systemFont(13, QFont::DemiBold)).horizontalAdvance(tab.text());
        EXPECT_LT(tab.width(), ClassTab::idealWidth) << position;
        EXPECT_GE(tab.width(), title + 10) << position;
    }
}

// The hint has its corner to itself: a long title, in either language, at the ideal width or
// squeezed, stays clear of it and inside the tab.
TEST(ClassTabs, ATitleNeverRunsIntoItsHint) {
    // At 800 the tabs have their ideal width, and at 420 they are squeezed, as the two tests above
    // show.
    for (const int width : {800, 420}) {
        ShownTabs shown(width);
        for (const LanguageChoice language : {LanguageChoice::english, LanguageChoice::korean}) {
            shown.localizer->setChoice(language);
            // Lets the strip lay itself out for the new titles before the rectangles are read.
            QTest::qWait(0);
            for (int position = 0; position < ClassTabs::count; ++position) {
                const ClassTab& tab = shown.tabs->tab(position);
                SCOPED_TRACE(tab.text().toStdString() + " at " + std::to_string(tab.width()));
                EXPECT_FALSE(tab.titleRect().intersects(tab.hintRect()));
                EXPECT_TRUE(tab.rect().contains(tab.titleRect()));
                EXPECT_TRUE(tab.rect().contains(tab.hintRect()));
            }
        }
    }
}

TEST(ClassTabs, TitlesTooltipsAndAccessibilityInBothLanguages) {
    ShownTabs shown(800);
    struct Expected {
        const char* title;
        const char* help;
        const char* accessible;
    };
    const Expected english[] = {
        {"All", "Show every class (Ctrl+1)", "All, Ctrl+1"},
        {"Re-creatable", "Show only Re-creatable items (Ctrl+2)", "Re-creatable, Ctrl+2"},
        {"Review first", "Show only Review first items (Ctrl+3)", "Review first, Ctrl+3"},
        {"Personal", "Show only Personal items (Ctrl+4)", "Personal, Ctrl+4"},
        {"Protected", "Show only Protected items (Ctrl+5)", "Protected, Ctrl+5"},
    };
    const Expected korean[] = {
        {"전체", "모든 분류 보기(Ctrl+1)", "전체, Ctrl+1"},
        {"재생성 가능", "재생성 가능 항목만 보기(Ctrl+2)", "재생성 가능, Ctrl+2"},
        {"먼저 검토", "먼저 검토 항목만 보기(Ctrl+3)", "먼저 검토, Ctrl+3"},
        {"개인 자료", "개인 자료 항목만 보기(Ctrl+4)", "개인 자료, Ctrl+4"},
        {"보호됨", "보호됨 항목만 보기(Ctrl+5)", "보호됨, Ctrl+5"},
    };
    // A tab other than the first is selected, so the accessible state has to follow setCurrent and
    // cannot pass on its starting value.
    shown.tabs->setCurrent(1);
    // The parameter is a reference to an array of exactly ClassTabs::count entries, so a table
    // with a row too few or too many does not compile.
    const auto check = [&](const Expected(&expected)[ClassTabs::count]) {
        for (int position = 0; position < ClassTabs::count; ++position) {
            auto& tab = shown.tabs->tab(position);
            // Qt owns the interface and keeps it in its cache, so it must not be deleted here.
            auto* accessible = QAccessible::queryAccessibleInterface(&tab);
            EXPECT_EQ(tab.text(), expected[position].title);
            EXPECT_EQ(tab.toolTip(), expected[position].help);
            EXPECT_EQ(accessible->text(QAccessible::Name), expected[position].accessible);
            EXPECT_EQ(accessible->role(), QAccessible::PageTab);
            EXPECT_EQ(accessible->state().selected, position == 1) << position;
            // The keys of this desktop: Ctrl, not the command key.
            EXPECT_EQ(tab.hint(), QStringLiteral("Ctrl+") + QString::number(position + 1));
        }
    };
    check(english);
    // The same tabs are checked again without being rebuilt, so titles, tooltips and accessible
    // names must all follow the localizer.
    shown.localizer->setChoice(LanguageChoice::korean);
    check(korean);
}

}  // namespace
}  // namespace qm
