/*
 * Lists the guide's topics by group, or the search results while a query is active, and keeps the
 * list's selection in step with the controller's destination. Typing goes to the controller, whose
 * signals refill the list; choosing a row asks the controller to open the topic, and its signal
 * comes back to mark the row. The list's signals are blocked during refills and marking, so only a
 * choice made by the user or from the search field opens a topic.
 */
#include "app/ui/help/HelpSidebar.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/help/HelpController.h"
#include "app/ui/kit/KeyNames.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

HelpSidebar::HelpSidebar(HelpController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      search_(new QLineEdit),
      list_(new QListWidget),
      contact_(new ThemedButton(ButtonStyle::link, "Contact Support")) {
    search_->setPlaceholderText("Search Help");
    search_->setToolTip(withDesktopKeys("Search the topics of this guide (⌘F)"));
    search_->setAccessibleName("Search Help");
    search_->setClearButtonEnabled(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAccessibleName("Topics");
    list_->setWordWrap(true);
    list_->setStyleSheet("QListWidget::item { padding: 3px 8px; }");
    contact_->setSymbol("envelope");
    contact_->setToolTip("How to reach Tide Well support");
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);

    auto* searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(10, 8, 10, 6);
    searchBox->addWidget(search_);
    auto* contactBox = new QVBoxLayout;
    contactBox->setContentsMargins(12, 12, 12, 12);
    contactBox->addWidget(contact_, 0, Qt::AlignLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(searchBox);
    column->addWidget(list_, 1);
    // Takes the list's room while there is no list, so the search field stays on top.
    column->addStretch();
    column->addWidget(divider);
    column->addLayout(contactBox);

    // textEdited reports typing but not setText, so writing the controller's query back into the
    // field below does not start another search.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { controller_.setQuery(text.toStdString()); });
    connect(&controller_, &HelpController::queryChanged, this, [this] {
        const QString query = QString::fromStdString(controller_.query());
        // Setting the text moves the cursor to the end, so it is left alone when it already
        // matches, as it does while the user types in the middle of a word.
        if (search_->text() != query) search_->setText(query);
    });
    connect(&controller_, &HelpController::searchFocusRequestChanged, this,
            [this] { search_->setFocus(Qt::ShortcutFocusReason); });
    for (auto signal : {&HelpController::stateChanged, &HelpController::resultsChanged, &HelpController::queryChanged,
                        &HelpController::languageChanged}) {
        connect(&controller_, signal, this, &HelpSidebar::refill);
    }
    connect(&controller_, &HelpController::destinationChanged, this, &HelpSidebar::select);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = list_->selectedItems();
        // Clearing the selection also arrives here, and then there is no topic to open.
        if (selected.isEmpty()) return;
        controller_.openTopic(selected.front()->data(topicRole).toString().toStdString());
    });
    connect(contact_, &QPushButton::clicked, this, [this] { controller_.openTopic("contact"); });
    // Lets eventFilter see the field's key presses before the field handles them.
    search_->installEventFilter(this);
    refill();
}

bool HelpSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed only if the list took the focus. Otherwise enterList returns false
        // and the field handles the key as usual.
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && enterList()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the keyboard from the search field to the first topic row and selects it, which also opens
// that topic through the selection handler. Returns false when the list is hidden or holds no
// topic, as with an unmatched query.
bool HelpSidebar::enterList() {
    if (!list_->isVisible()) return false;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // Headings and the "No topics match" row carry no topic id, which is how they are told
        // apart from topics.
        if (item->data(topicRole).isNull()) continue;
        list_->setFocus(Qt::TabFocusReason);
        list_->setCurrentItem(item);
        item->setSelected(true);
        return true;
    }
    return false;
}

void HelpSidebar::addHeading(const QString& title) {
    // Creating an item with the list as its parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(title, list_);
    // Enabled but not selectable: the heading looks normal, yet can never enter the selection and
    // be taken for a topic.
    item->setFlags(Qt::ItemIsEnabled);
    item->setFont(Theme::captionStrongFont());
    item->setForeground(Theme::inkSecondary());
}

void HelpSidebar::addTopic(const QString& title, const std::string& id) {
    auto* item = new QListWidgetItem(title, list_);
    // The id stored here is what the selection handler opens and what select() compares, so titles
    // need not be unique.
    item->setData(topicRole, QString::fromStdString(id));
}

void HelpSidebar::refill() {
    // Clearing a list with a selected row would otherwise signal a change of selection in the
    // middle of the refill.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const HelpCatalog* catalog = controller_.catalog();
    // Until the guide is loaded, and when it cannot be, there is nothing to list.
    list_->setVisible(catalog != nullptr);
    if (catalog == nullptr) return;
    if (controller_.isSearching()) {
        if (controller_.results().empty()) {
            auto* none =
                new QListWidgetItem("No topics match “" + QString::fromStdString(controller_.query()) + "”.", list_);
            none->setFlags(Qt::NoItemFlags);
            none->setFont(Theme::captionFont());
            none->setForeground(Theme::inkSecondary());
        } else {
            addHeading("Search results");
            for (const auto& id : controller_.results()) {
                // A result whose title is not found is listed under its id, so it can still be
                // chosen.
                addTopic(QString::fromStdString(controller_.topicTitle(id).value_or(id)), id);
            }
        }
    } else {
        for (const auto& group : catalog->groups) {
            addHeading(QString::fromStdString(controller_.text(group.title)));
            for (const auto* topic : catalog->topicsInGroup(group.id)) {
                addTopic(QString::fromStdString(controller_.text(topic->title)), topic->id);
            }
        }
    }
    // Clearing the list lost the selection, so the open topic is marked again in the new rows. If
    // the search results do not include it, no row is marked.
    select();
}

void HelpSidebar::select() {
    // When refill() calls this, its own blocker is still active; this one restores that blocked
    // state on leaving, so the list stays quiet until refill() ends.
    const QSignalBlocker quiet(list_);
    const HelpDestination& destination = controller_.destination();
    list_->clearSelection();
    // The index and the missing page have no row, so the list is left without a selection.
    if (destination.kind != HelpDestination::Kind::topic) return;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(topicRole).toString().toStdString() == destination.id) {
            item->setSelected(true);
            list_->setCurrentItem(item);
            return;
        }
    }
}

}  // namespace qm
