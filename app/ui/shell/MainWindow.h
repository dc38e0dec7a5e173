#pragma once

#include <map>
#include <memory>

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include "app/model/SidebarItem.h"
#include "app/ui/plansheet/PlanSheet.h"

class QSplitter;
class QStackedWidget;

namespace qm {

class AppModel;
class PluginCleanerModel;
class PluginScanStatusPill;
class PluginSelectionBar;
class ScanStatusPill;
class SelectionBar;
class AppActivation;
class SettingsLinks;
class Workspace;
class SidebarView;
class ThemedButton;

// The main window with a model: the sidebar of screens beside the screen it chooses, the
// toolbar (the scan button and, on the review, the inspector button), the selection bar under
// the review, the plan sheet and the model's alert. It keeps no state: everything shown is read
// from the model and every action is a call into it.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1440, 900};
    static constexpr QSize minimumContentSize{1200, 680};

    // `plugins` is the model's Plugin Cleaner when it is the real one, whose page and bar the
    // window shows; none for a stand-in.
    MainWindow(AppModel& model, PluginCleanerModel* plugins, QWidget* parent = nullptr);
    ~MainWindow() override;

    SidebarView& sidebar() { return *sidebar_; }
    QWidget& currentScreen();
    // Shown only under the review.
    SelectionBar& selectionBar() { return *selectionBar_; }
    ThemedButton& scanButton() { return *scanButton_; }
    ThemedButton& inspectorButton() { return *inspectorButton_; }
    ScanStatusPill& scanPill() { return *scanPill_; }
    // The Plugin Cleaner's bar and capsule, shown with its page; none without its model.
    PluginSelectionBar* pluginSelectionBar() const { return pluginSelectionBar_; }
    PluginScanStatusPill* pluginScanPill() const { return pluginScanPill_; }
    // Open while the model has a plan flow; none otherwise.
    PlanSheet* planSheet() const { return planSheet_; }
    // Open while the model has an alert; none otherwise.
    QMessageBox* alertBox() const { return alertBox_; }
    // What the user sees: the window dimmed, and the open sheet (and alert) drawn over it where a
    // sheet hangs, centred under the toolbar. A grab of the window alone leaves its sheets out.
    QPixmap picture();
    // Where a sheet hangs: the bottom of the toolbar, from the window's top.
    int sheetTop() const;

signals:
    // Every time the window is shown, before the first paint.
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
    // The open sheet keeps to the room below the toolbar as the window changes size.
    void resizeEvent(QResizeEvent* event) override;
    // Return presses the shown selection bar's Review Deletion Plan, the window's default button,
    // unless a text field or another button has the key.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes through the window in reading order, whatever the screens have rebuilt since.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* makeScreen(SidebarItem item);
    QWidget* makeToolbar();
    void showScreen();
    void refreshToolbar();
    void retranslate();
    void followFlow();
    void fitSheet();
    void followAlert();
    bool onReview() const;
    void orderTabs();

    AppModel& model_;
    // What the settings screens open outside the app; made before the screens.
    std::unique_ptr<SettingsLinks> links_;
    std::unique_ptr<Workspace> workspace_;
    AppActivation* activation_;
    SidebarView* sidebar_;
    QStackedWidget* screens_;
    std::map<SidebarItem, QWidget*> screenOf_;
    SelectionBar* selectionBar_;
    ThemedButton* scanButton_;
    ThemedButton* inspectorButton_;
    ScanStatusPill* scanPill_;
    QWidget* toolbar_ = nullptr;
    PluginCleanerModel* plugins_;
    PluginSelectionBar* pluginSelectionBar_ = nullptr;
    PluginScanStatusPill* pluginScanPill_ = nullptr;
    QPointer<PlanSheet> planSheet_;
    QPointer<QMessageBox> alertBox_;
};

}  // namespace qm
