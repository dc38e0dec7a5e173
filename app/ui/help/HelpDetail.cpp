/*
 * Builds the help window's page from the controller's state and replaces the whole page whenever
 * that state, the destination, the language or the last outcome changes. Every rebuild makes a
 * fresh content widget, lets the add methods append to its stack, and only then swaps it into the
 * scroll area. Links and buttons on the page go back to the controller, whose signals cause the
 * next rebuild. Pointers to a page or its controls therefore last only until the next rebuild.
 */
#include "app/ui/help/HelpDetail.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/help/HelpController.h"
#include "app/ui/help/HelpBlockView.h"
#include "app/ui/help/HelpContactBlock.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text);
    Theme::styleText(*label, font, colour);
    // Plain text keeps Qt from guessing at markup, so an id or error message containing tags shows
    // as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The page's controls that the keyboard reaches, in the order they were made.
QList<QWidget*> keyboardControls(QWidget* content) {
    QList<QWidget*> controls;
    // The scroll area holds no widget before the first page is built.
    if (content == nullptr) return controls;
    for (QWidget* child : content->findChildren<QWidget*>()) {
        // Tests the Tab bit, so a label that takes focus only by mouse is left out and the
        // positions count real keyboard stops.
        if ((child->focusPolicy() & Qt::TabFocus) != 0) controls.push_back(child);
    }
    return controls;
}

}  // namespace

HelpDetail::HelpDetail(HelpController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), scroll_(new QScrollArea) {
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the Tab order, leaving the stops to the controls on the
    // page.
    scroll_->setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::canvas());
    setPalette(background);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // These signals can bring a different page, so it starts at the top. The pair below redraws
    // the same page and keeps the reader's place.
    for (auto signal : {&HelpController::stateChanged, &HelpController::destinationChanged}) {
        connect(&controller_, signal, this, [this] { rebuild(true); });
    }
    for (auto signal : {&HelpController::languageChanged, &HelpController::lastOutcomeChanged}) {
        connect(&controller_, signal, this, [this] { rebuild(false); });
    }
    rebuild(true);
}

// Replaces the page. With toTop false, the scroll position and keyboard focus are carried over,
// which means both must be read before the old content is deleted.
void HelpDetail::rebuild(bool toTop) {
    const int position = scroll_->verticalScrollBar()->value();
    // The same page built again keeps the keyboard on the control that had it (a pressed contact
    // button); a new page leaves the focus where the window puts it.
    const qsizetype focused = toTop ? -1 : keyboardControls(scroll_->widget()).indexOf(QApplication::focusWidget());
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(32, 24, 32, 24);
    // From here on page_ and stack_ belong to the new page, and the add methods append to it while
    // the old one is still in the scroll area.
    page_ = new QWidget;
    page_->setMaximumWidth(pageWidth);
    stack_ = new QVBoxLayout(page_);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(14);
    // The page takes the width up to its maximum and the rest stays empty at the right. In a
    // viewport 900 wide, the margins leave 836, the page takes 680 and 156 remain.
    row->addWidget(page_, 1, Qt::AlignTop);
    row->addStretch(0);

    // The whole language code is compared, so only exactly "en" leaves the notice out. It goes in
    // first to stand above whatever page follows.
    if (controller_.language() != "en") addNotice();
    const auto& state = controller_.state();
    // A failed load is tested first, then a loaded catalog; with neither, the guide is still
    // loading and the progress bar stands in for the page.
    if (const auto* failed = std::get_if<HelpController::Failed>(&state)) {
        addFailure(failed->message);
    } else if (const HelpCatalog* catalog = controller_.catalog()) {
        const HelpDestination& destination = controller_.destination();
        switch (destination.kind) {
            case HelpDestination::Kind::index:
                addIndex(*catalog);
                break;
            case HelpDestination::Kind::topic:
                addArticle(*catalog, destination.id);
                break;
            case HelpDestination::Kind::missing:
                addMissing(destination.id);
                break;
        }
    } else {
        auto* progress = new QProgressBar;
        // An empty range makes the bar a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(120);
        stack_->addWidget(progress);
    }
    // Takes the spare height, so a short page stays packed at the top.
    stack_->addStretch();

    // takeWidget hands the old content back to this method, which must delete it. On the first
    // build it returns null, and deleting null does nothing.
    delete scroll_->takeWidget();
    scroll_->setWidget(content);
    // setWidget switches the content's background fill on, so it is switched off again here to let
    // the canvas colour of this widget show through.
    scroll_->widget()->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setValue(toTop ? 0 : position);
    // The new page may have fewer controls: position 2 is restored when there are three, but
    // dropped when there are two.
    if (const QList<QWidget*> controls = keyboardControls(content); focused >= 0 && focused < controls.size()) {
        controls[focused]->setFocus(Qt::OtherFocusReason);
    }
    // Emitted last, once the new controls are in place. The constructor's own build emits it
    // before anyone can connect, so the first page has to be read through page().
    emit pageBuilt();
}

void HelpDetail::addNotice() {
    auto* notice = new QWidget;
    notice->setObjectName("helpNotice");
    notice->setAttribute(Qt::WA_StyledBackground);
    notice->setStyleSheet(
        QString("#helpNotice { background: %1; border-radius: 8px; }").arg(Theme::accentTint().name()));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* globe = new SymbolLabel(14);
    globe->setSymbol("globe", Theme::ink());
    row->addWidget(globe, 0, Qt::AlignTop);
    row->addWidget(textLabel("This guide is in English for now. Buttons, menus and screens are named as Tide Well "
                             "shows them in your language.",
                             Theme::captionFont(), Theme::ink()),
                   1);
    stack_->addWidget(notice);
}

void HelpDetail::addTitle(const QString& text) {
    QLabel* title = textLabel(text, Theme::systemFont(22, QFont::DemiBold), Theme::ink());
    title->setContentsMargins(0, 0, 0, 2);
    stack_->addWidget(title);
}

void HelpDetail::addText(const QString& text) { stack_->addWidget(textLabel(text, Theme::bodyFont(), Theme::ink())); }

void HelpDetail::addIndex(const HelpCatalog& catalog) {
    addTitle("Tide Well Help");
    addText(
        "Choose a topic, or search with the field above the list. The guide is part of the app: reading and "
        "searching it needs no internet connection and no folder access.");
    for (const auto& group : catalog.groups) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 6, 0, 0);
        column->setSpacing(6);
        column->addWidget(
            textLabel(QString::fromStdString(controller_.text(group.title)), Theme::headingFont(), Theme::ink()));
        for (const auto* topic : catalog.topicsInGroup(group.id)) {
            auto* button = new ThemedButton(ButtonStyle::link, QString::fromStdString(controller_.text(topic->title)));
            // The id is copied into the handler, so the button does not rely on the catalog's
            // topic object.
            connect(button, &QPushButton::clicked, this, [this, id = topic->id] { controller_.openTopic(id); });
            column->addWidget(button, 0, Qt::AlignLeft);
        }
        stack_->addWidget(box);
    }
}

void HelpDetail::addArticle(const HelpCatalog& catalog, const std::string& id) {
    const auto* topic = catalog.topic(id);
    const auto article = catalog.articles.find(id);
    // An article needs both its topic entry, for the title, and its blocks. If either is absent,
    // nothing is added and the page has at most the notice.
    if (topic == nullptr || article == catalog.articles.end()) return;
    addTitle(QString::fromStdString(controller_.text(topic->title)));
    for (const auto& block : article->second.blocks) {
        // One block can give no widget, one or several; each is added in the order returned, and
        // the stack's layout takes ownership.
        for (QWidget* widget : HelpBlockView::make(controller_, block)) {
            // Buttons keep their own width; text takes the page's.
            if (qobject_cast<ThemedButton*>(widget)) {
                stack_->addWidget(widget, 0, Qt::AlignLeft);
            } else {
                stack_->addWidget(widget);
            }
        }
    }
}

void HelpDetail::addMissing(const std::string& id) {
    addTitle("This topic isn't available");
    addText("The link points to a page this guide doesn't have (" + QString::fromStdString(id) +
            "). Choose a topic from the index, or contact support.");
    auto* showIndex = new ThemedButton(ButtonStyle::secondary, "Show Index");
    auto* contact = new ThemedButton(ButtonStyle::secondary, "Contact Support");
    connect(showIndex, &QPushButton::clicked, this, [this] { controller_.open(HelpDestination::index()); });
    // Goes to the guide's own contact topic, which is possible here because this page is only
    // built with a loaded catalog.
    connect(contact, &QPushButton::clicked, this, [this] { controller_.openTopic("contact"); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(showIndex);
    buttons->addWidget(contact);
    buttons->addStretch();
    stack_->addLayout(buttons);
}

void HelpDetail::addFailure(const std::string& message) {
    addTitle("Help couldn't be loaded");
    addText(
        "This copy of Tide Well is missing part of its guide. Everything else in the app works as usual. You "
        "can still reach support:");
    // The card is placed directly, since without a catalog there is no contact topic to open.
    stack_->addWidget(new HelpContactBlock(controller_));
    stack_->addWidget(textLabel(QString::fromStdString(message), Theme::captionFont(), Theme::inkTertiary()));
}

}  // namespace qm
