/*
 * Connects the help window's widgets to a shared HelpController: the buttons and shortcuts send
 * navigation to it, and its signals come back to refresh the buttons. Showing the window first
 * loads the guide, then brings the search index in line with the interface language. The tab order
 * is chained again whenever the detail side reports a new page, because it runs through that
 * page's own widgets.
 */
#include "app/ui/help/HelpWindow.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QListWidget>
#include <QShortcut>
#include <QShowEvent>

#include "app/help/HelpController.h"
#include "app/model/Localizer.h"
#include "app/ui/help/HelpDetail.h"
#include "app/ui/help/HelpSidebar.h"
#include "app/ui/kit/KeyNames.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/WindowBody.h"
#include "app/ui/kit/WindowFit.h"

namespace qm {

HelpWindow::HelpWindow(HelpController& controller, Localizer& localizer, QWidget* parent)
    : QMainWindow(parent),
      controller_(controller),
      localizer_(localizer),
      sidebar_(new HelpSidebar(controller)),
      detail_(new HelpDetail(controller)),
      back_(new ThemedButton(ButtonStyle::secondary, "Back")),
      forward_(new ThemedButton(ButtonStyle::secondary, "Forward")),
      index_(new ThemedButton(ButtonStyle::secondary, "Index")) {
    setWindowTitle("Tide Well Help");
    WindowFit::apply(*this, defaultSize, {});
    sidebar_->setMinimumWidth(210);
    sidebar_->setMaximumWidth(340);
    auto* body = new WindowBody(makeToolbar(), sidebar_, detail_, 270, defaultSize.width());
    body->setMinimumSize(minimumContentSize);
    setCentralWidget(body);

    connect(back_, &QPushButton::clicked, &controller_, &HelpController::goBack);
    connect(forward_, &QPushButton::clicked, &controller_, &HelpController::goForward);
    connect(index_, &QPushButton::clicked, this, [this] { controller_.open(HelpDestination::index()); });
    // The shortcuts press the buttons instead of calling the controller, so a disabled button also
    // turns its shortcut off: with an empty back stack the keys do nothing.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this), &QShortcut::activated, back_,
            &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), this), &QShortcut::activated, forward_,
            &QPushButton::click);
    for (auto signal : {&HelpController::historyChanged, &HelpController::destinationChanged}) {
        connect(&controller_, signal, this, &HelpWindow::refreshButtons);
    }
    // A hidden window skips the change; showEvent() calls syncLanguage() and catches up.
    connect(&localizer_, &Localizer::choiceChanged, this, [this] {
        if (isVisible()) syncLanguage();
    });
    connect(detail_, &HelpDetail::pageBuilt, this, &HelpWindow::orderTabs);
    // No signal has arrived yet, so the first button states and tab order are set by hand.
    refreshButtons();
    orderTabs();
}

// The buttons were created without a parent; adding them to this layout makes the bar their parent
// and owner.
QWidget* HelpWindow::makeToolbar() {
    auto* bar = new QWidget;
    bar->setObjectName("toolbar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    back_->setSymbol("chevron.left");
    back_->setToolTip(withDesktopKeys("Back (⌘[)"));
    forward_->setSymbol("chevron.right");
    forward_->setToolTip(withDesktopKeys("Forward (⌘])"));
    index_->setSymbol("list.bullet");
    index_->setToolTip("Show all topics");
    row->addWidget(back_);
    row->addWidget(forward_);
    row->addStretch();
    row->addWidget(index_);
    return bar;
}

void HelpWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // continues the same visit.
    if (event->spontaneous()) return;
    controller_.load();
    syncLanguage();
}

void HelpWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Minimising hides spontaneously and keeps the page; closing starts the next visit afresh.
    if (!event->spontaneous() && !isMinimized()) controller_.showIndex();
}

void HelpWindow::syncLanguage() {
    const std::string code = localizer_.languageCode();
    // An equal language code is not enough to stop here: without an index the rebuild still has to
    // run.
    if (controller_.language() == code && controller_.index()) return;
    controller_.setLanguage(code);
    controller_.rebuildIndex();
}

void HelpWindow::orderTabs() {
    // Each page brings new controls; Tab reads the list, then the page, then the way to support
    // at the sidebar's foot.
    QWidget* previous = &sidebar_->list();
    // Each widget that takes Tab becomes the predecessor of the next one. If the page has none,
    // previous is still the list, which then leads straight to the contact button.
    for (QWidget* widget : detail_->page().findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
        setTabOrder(previous, widget);
        previous = widget;
    }
    setTabOrder(previous, &sidebar_->contactButton());
}

void HelpWindow::refreshButtons() {
    back_->setEnabled(!controller_.backStack().empty());
    forward_->setEnabled(!controller_.forwardStack().empty());
    // Index has nowhere to go while the index is already open.
    index_->setEnabled(controller_.destination().kind != HelpDestination::Kind::index);
}

}  // namespace qm
