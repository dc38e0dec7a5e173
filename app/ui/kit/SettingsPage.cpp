/*
 * Builds a scroll area around one content widget whose column holds the header, the parts in the
 * order they are added, and a closing stretch that keeps them at the top when the page is taller
 * than they are.
 */
#include "app/ui/kit/SettingsPage.h"

#include <QVBoxLayout>

#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/Theme.h"

namespace qm {

SettingsPage::SettingsPage(QWidget* parent) : QScrollArea(parent), column_(nullptr), header_(new ScreenHeader({}, {})) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control; the view scrolls to each one as it gets the focus.
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette page = content->palette();
    page.setColor(QPalette::Window, Theme::canvas());
    content->setPalette(page);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(16);
    column_->addWidget(header_);
    column_->addStretch();
    // Comes after the layout is in place, as QScrollArea requires; the scroll area then owns the
    // content.
    setWidget(content);
}

// The last item is the stretch, so inserting at its index keeps it last: with header and stretch
// the count is 2 and the first part goes to index 1, the next to index 2.
void SettingsPage::addPart(QWidget* part) { column_->insertWidget(column_->count() - 1, part); }

void SettingsPage::setPartSpacing(int spacing) { column_->setSpacing(spacing); }

}  // namespace qm
