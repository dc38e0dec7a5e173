/*
 * Lays out the class tabs in a row on a rounded strip and ties them to positions. A click on a tab
 * is passed on as chosen with its position and changes no selection here; the selection moves when
 * setCurrent is called, which tells each tab whether it is the one.
 */
#include "app/ui/kit/ClassTabs.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/ui/kit/ClassTab.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

ClassTabs::Entry ClassTabs::entry(int position) {
    switch (position) {
        case 1:
            return {L::class_::recreatable(), L::roomfind::tabRecreatableHelp()};
        case 2:
            return {L::class_::reviewFirst(), L::roomfind::tabReviewFirstHelp()};
        case 3:
            return {L::class_::personal(), L::roomfind::tabPersonalHelp()};
        case 4:
            return {L::class_::protected_(), L::roomfind::tabProtectedHelp()};
        // Position 0 comes here, and so does a position outside the strip.
        default:
            return {L::class_::all(), L::roomfind::tabAllHelp()};
    }
}

ClassTabs::ClassTabs(const Localizer& localizer, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // With these margins and gaps the ideal width is 5 * 112 + 4 * 2 + 2 * 2 = 572 px.
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int position = 0; position < count; ++position) {
        auto [title, help] = entry(position);
        auto* tab = new ClassTab(position, std::move(title), std::move(help), localizer, this);
        connect(tab, &ClassTab::clicked, this, [this, position] { emit chosen(position); });
        row->addWidget(tab, 1);
        tabs_[static_cast<std::size_t>(position)] = tab;
    }
    // Never wider than its five tabs at their ideal width; narrower when the screen offers less.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Matches the initial value of current_, so the strip shows a selection before the first
    // setCurrent.
    tabs_[0]->setSelected(true);
}

void ClassTabs::setCurrent(int position) {
    // A position outside the strip leaves the present selection as it is, rather than deselecting
    // all tabs.
    if (position < 0 || position >= count) return;
    current_ = position;
    for (auto* tab : tabs_) tab->setSelected(tab->position() == position);
}

void ClassTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    constexpr qreal radius = 8;
    Shapes::fill(painter, rect(), radius, Theme::wash());
    Shapes::outline(painter, rect(), radius, Theme::border());
}

}  // namespace qm
