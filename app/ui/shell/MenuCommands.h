#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace qm {

class AppModel;
class HelpController;
class Localizer;

// The menu commands every window carries in a menu bar of its own: Close, Find, the class
// filters and group expansion of the main list, and the help window. Each decides what it acts
// on from the window in front: Find goes to the help search while help is in front, the list
// commands only work on the main list, and Close leaves a window with an open plan alone.
class MenuCommands final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        // File, Edit, View and Help.
        std::array<QMenu*, 4> menus;
        QAction* close;
        QAction* find;
        std::array<QAction*, 5> filters;
        QAction* collapseAll;
        QAction* expandAll;
        QAction* help;
    };

    // `model` is none after a failed start-up. `focusedHelp` answers the help window's controller
    // while that window is in front; `openHelp` opens or brings back the help window.
    MenuCommands(AppModel* model, Localizer& localizer, std::function<HelpController*()> focusedHelp,
                 std::function<void()> openHelp, QObject* parent = nullptr);

    // Gives the window its own menu bar with every command (Alt and each menu's letter, or F10,
    // opens it from the keyboard); returns the bar's actions.
    Actions install(QMainWindow& window);
    // Titles and enabled states after a change of window, page, plan or language.
    void refresh();

private:
    bool onMainList() const;
    void closeFrontWindow() const;
    void find() const;
    void retitle(const Actions& actions) const;

    AppModel* model_;
    Localizer& localizer_;
    std::function<HelpController*()> focusedHelp_;
    std::function<void()> openHelp_;
    std::vector<Actions> bars_;
};

}  // namespace qm
