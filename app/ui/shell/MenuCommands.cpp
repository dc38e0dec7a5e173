/*
 * Builds a menu bar for each window and keeps all the bars in step with the language, the window
 * in front and the model. install creates most actions without text, stores their pointers in
 * bars_ and calls refresh, which sets titles through retitle and then the enabled states. Most
 * commands test their condition again when triggered, because the enabled state is only as fresh
 * as the last refresh. Entries are not taken out of bars_, so an installed window must live as
 * long as refresh can run.
 */
#include "app/ui/shell/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>

#include "app/help/HelpController.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

LocalizedMessage filterTitle(ClassFilter filter) {
    switch (filter) {
        case ClassFilter::all:
            return L::menu::viewShowAll();
        case ClassFilter::recreatable:
            return L::menu::viewShowRecreatable();
        case ClassFilter::reviewFirst:
            return L::menu::viewShowReviewFirst();
        case ClassFilter::personal:
            return L::menu::viewShowPersonal();
        case ClassFilter::protected_:
            return L::menu::viewShowProtected();
    }
    // Reached only with a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new filter has no title.
    return L::menu::viewShowAll();
}

// A menu's title with its keyboard letter: marked in place where the title starts with it, else
// after the title in brackets, as menus in other scripts show it ("파일(&F)").
QString withMnemonic(const QString& title, QChar letter) {
    // With the letter E, "Edit" becomes "&Edit" and "Bearbeiten" becomes "Bearbeiten(&E)". The
    // comparison ignores case and the title keeps its own spelling.
    if (title.startsWith(letter, Qt::CaseInsensitive)) return "&" + title;
    return title + "(&" + letter + ")";
}

// In the order of Actions::menus and of menuTitles in retitle; the three are matched by position
// alone.
constexpr std::array<QChar, 4> menuLetters{u'F', u'E', u'V', u'H'};

// Whether a modal dialog (a sheet or an alert) is open on the window.
bool hasSheet(QWidget& window) {
    // Closed dialogs can remain as children of the window, so being found is not enough: the
    // dialog must also be visible. isModal holds for window-modal and application-modal dialogs
    // alike.
    for (auto* dialog : window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible() && dialog->isModal()) return true;
    }
    return false;
}

}  // namespace

MenuCommands::MenuCommands(AppModel* model, Localizer& localizer, std::function<HelpController*()> focusedHelp,
                           std::function<void()> openHelp, QObject* parent)
    : QObject(parent),
      model_(model),
      localizer_(localizer),
      focusedHelp_(std::move(focusedHelp)),
      openHelp_(std::move(openHelp)) {
    // Moving between windows moves the focus as well, which is how the commands learn that help
    // came to the front or left it.
    connect(qApp, &QApplication::focusChanged, this, &MenuCommands::refresh);
    connect(&localizer_, &Localizer::choiceChanged, this, &MenuCommands::refresh);
    if (model_) {
        for (auto signal : {&AppModel::flowChanged, &AppModel::sidebarChanged}) {
            connect(model_, signal, this, &MenuCommands::refresh);
        }
    }
}

MenuCommands::Actions MenuCommands::install(QMainWindow& window) {
    auto* bar = new QMenuBar(&window);
    QMenu* file = bar->addMenu(QString());
    QMenu* edit = bar->addMenu(QString());
    QMenu* view = bar->addMenu(QString());
    QMenu* help = bar->addMenu(QString());
    Actions actions{};
    actions.menus = {file, edit, view, help};
    // F10 opens the menu bar, as on the other desktop programs here.
    auto* openMenuBar = new QAction(&window);
    // This action sits in no menu, so its shortcut works only because addAction below attaches it
    // to the window.
    openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    connect(openMenuBar, &QAction::triggered, bar, [bar, file] { bar->setActiveAction(file->menuAction()); });
    window.addAction(openMenuBar);
    actions.close = file->addAction(QString(), this, &MenuCommands::closeFrontWindow);
    actions.close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    actions.find = edit->addAction(QString(), this, &MenuCommands::find);
    actions.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    for (std::size_t position = 0; position < allClassFilters.size(); ++position) {
        const ClassFilter filter = allClassFilters[position];
        // The filter is captured by value, since the loop variable is gone when the action fires.
        // onMainList also ensures that model_ is not null before it is used.
        actions.filters[position] = view->addAction(QString(), this, [this, filter] {
            if (onMainList()) model_->setFilter(filter);
        });
        // The digit key codes are consecutive, so position 0 gets Ctrl+1 and position 4 gets
        // Ctrl+5. Actions::filters has five places, which allClassFilters must not exceed.
        actions.filters[position]->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + static_cast<int>(position))));
    }
    view->addSeparator();
    const auto expandEvery = [this](bool expanded) {
        if (!onMainList()) return;
        GroupExpansion expansion;
        expansion.setAll(expanded);
        model_->setExpansion(expansion);
    };
    actions.collapseAll = view->addAction(QString(), this, [expandEvery] { expandEvery(false); });
    actions.expandAll = view->addAction(QString(), this, [expandEvery] { expandEvery(true); });
    actions.help = help->addAction("Tide Well Help", this, [this] { openHelp_(); });
    actions.help->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    // Refreshing as a menu opens picks up changes that none of the connected signals announced.
    for (QMenu* menu : {file, edit, view, help}) connect(menu, &QMenu::aboutToShow, this, &MenuCommands::refresh);
    window.setMenuBar(bar);
    bars_.push_back(actions);
    refresh();
    return actions;
}

bool MenuCommands::onMainList() const {
    // No choice in the sidebar counts as the overview. Help in front rules the main list out,
    // whatever page is behind it.
    return !focusedHelp_() && model_ && model_->sidebar().value_or(SidebarItem::overview) == SidebarItem::overview;
}

void MenuCommands::refresh() {
    const bool helpInFront = focusedHelp_() != nullptr;
    const bool findable = helpInFront || (model_ && model_->canFocusSearch());
    // Close is off only when the model has an open flow and help is not in front. After a failed
    // start-up there is no model, so the window can be closed.
    const bool closable = helpInFront || !model_ || !model_->flow();
    for (const Actions& actions : bars_) {
        retitle(actions);
        actions.find->setEnabled(findable);
        actions.close->setEnabled(closable);
        for (QAction* action : actions.filters) action->setEnabled(onMainList());
        actions.collapseAll->setEnabled(onMainList());
        actions.expandAll->setEnabled(onMainList());
    }
}

void MenuCommands::retitle(const Actions& actions) const {
    const std::array<LocalizedMessage, 4> menuTitles{L::menu::file(), L::menu::edit(), L::menu::view(),
                                                     L::menu::help()};
    for (std::size_t position = 0; position < actions.menus.size(); ++position) {
        actions.menus[position]->setTitle(withMnemonic(localizer_.qtext(menuTitles[position]), menuLetters[position]));
    }
    actions.close->setText(localizer_.qtext(L::menu::fileClose()));
    actions.find->setText(localizer_.qtext(L::menu::editFind()));
    for (std::size_t position = 0; position < allClassFilters.size(); ++position) {
        actions.filters[position]->setText(localizer_.qtext(filterTitle(allClassFilters[position])));
    }
    actions.collapseAll->setText(localizer_.qtext(L::roomfind::groupsCollapseAll()));
    actions.expandAll->setText(localizer_.qtext(L::roomfind::groupsExpandAll()));
}

void MenuCommands::find() const {
    // Help in front takes the command even when the main list could search as well.
    if (HelpController* help = focusedHelp_()) {
        help->requestSearchFocus();
    } else if (model_ && model_->canFocusSearch()) {
        model_->focusSearch();
    }
}

void MenuCommands::closeFrontWindow() const {
    // The same condition as closable in refresh, tested again at the moment of the command.
    if (!focusedHelp_() && model_ && model_->flow()) return;
    // Null while another application is active; there is then nothing to close.
    QWidget* front = QApplication::activeWindow();
    // A sheet, or a window with one open, is closed by the sheet's own buttons only.
    if (front == nullptr || qobject_cast<QDialog*>(front) || hasSheet(*front)) return;
    // close sends a close event, so the window or an event filter on it can still refuse.
    front->close();
}

}  // namespace qm
