/*
 * Builds the main window around the model: a toolbar, the sidebar, a stack with one page per
 * sidebar item, and the selection bars below. State lives in the model; its signals lead to
 * showScreen, refreshToolbar, followFlow and followAlert, which read the model again and bring the
 * widgets in line, so a repeated signal does no harm. Clicks go the other way, as requests to the
 * model. The constructor makes the widgets, connects the signals and then runs the first pass
 * itself. The rest handles what spans several parts of the window: the Return key, the Tab order
 * and the room left for the plan sheet.
 */
#include "app/ui/shell/MainWindow.h"

#include <array>
#include <utility>
#include <vector>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/history/PutBackScreen.h"
#include "app/ui/history/ReportsScreen.h"
#include "app/ui/kit/ReturnKey.h"
#include "app/ui/kit/ShownPageStack.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/WindowBody.h"
#include "app/ui/kit/WindowFit.h"
#include "app/ui/plansheet/PlanSheet.h"
#include "app/ui/plugins/PluginCleanerPage.h"
#include "app/ui/plugins/PluginScanStatusPill.h"
#include "app/ui/plugins/PluginSelectionBar.h"
#include "app/ui/review/ReviewScreen.h"
#include "app/ui/review/ScanStatusPill.h"
#include "app/ui/review/SelectionBar.h"
#include "app/ui/settings/LanguageScreen.h"
#include "app/ui/settings/ProtectionScreen.h"
#include "app/ui/settings/ScopeScreen.h"
#include "app/ui/settings/SpotlightScreen.h"
#include "app/ui/shell/DesktopAppActivation.h"
#include "app/ui/shell/DesktopSettingsLinks.h"
#include "app/ui/shell/DesktopWorkspace.h"
#include "app/ui/shell/PlaceholderScreen.h"
#include "app/ui/shell/SidebarView.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// The title of each screen's page; every screen is a titled page until its own content exists.
LocalizedMessage screenTitle(SidebarItem item) {
    // makeScreen asks for this title only when it builds a placeholder: for the Plugin Cleaner in
    // a window without a plugin model, or for an item its own switch does not handle.
    switch (item) {
        case SidebarItem::overview:
            return L::sidebar::roomfind();
        case SidebarItem::pluginCleaner:
            return L::sidebar::pluginCleaner();
        case SidebarItem::protection:
            return L::sidebar::protection();
        case SidebarItem::scope:
            return L::sidebar::scope();
        case SidebarItem::reports:
            return L::sidebar::reports();
        case SidebarItem::language:
            return L::settings::languageTitle();
        case SidebarItem::putBack:
            return L::sidebar::putBack();
        case SidebarItem::spotlight:
            return L::sidebar::spotlight();
    }
    // Reached only by a value that is none of the enumerators above.
    return L::sidebar::roomfind();
}

}  // namespace

MainWindow::MainWindow(AppModel& model, PluginCleanerModel* plugins, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      links_(std::make_unique<DesktopSettingsLinks>()),
      workspace_(std::make_unique<DesktopWorkspace>()),
      activation_(new DesktopAppActivation(this)),
      sidebar_(new SidebarView(model)),
      screens_(new ShownPageStack),
      selectionBar_(new SelectionBar(model)),
      scanButton_(new ThemedButton(ButtonStyle::secondary, {})),
      inspectorButton_(new ThemedButton(ButtonStyle::secondary, {})),
      scanPill_(new ScanStatusPill(model)),
      plugins_(plugins) {
    // Made before makeToolbar and the column below, which place them if they exist. Without a
    // plugin model neither is made, so every later use tests the pointer first.
    if (plugins_) {
        pluginSelectionBar_ = new PluginSelectionBar(model_, *plugins_);
        pluginScanPill_ = new PluginScanStatusPill(*plugins_, model_.localizer());
    }
    WindowFit::apply(*this, defaultSize, minimumContentSize);

    // Every page is built once, up front, and kept. showScreen looks pages up with at(), which
    // throws for an item that allSidebarItems does not list.
    for (SidebarItem item : allSidebarItems) {
        QWidget* screen = makeScreen(item);
        screenOf_[item] = screen;
        screens_->addWidget(screen);
    }
    // The canvas colour set below is the palette's Window colour, which a plain widget paints only
    // when it fills its own background.
    screens_->setAutoFillBackground(true);
    QPalette detail = screens_->palette();
    detail.setColor(QPalette::Window, Theme::canvas());
    screens_->setPalette(detail);

    sidebar_->setMaximumWidth(300);
    auto* body = new WindowBody(makeToolbar(), sidebar_, screens_, 232, defaultSize.width());
    // The bar spans both columns, so the sidebar's footer always ends above it.
    body->column().addWidget(selectionBar_);
    if (pluginSelectionBar_) body->column().addWidget(pluginSelectionBar_);
    setCentralWidget(body);

    // Connected before refreshToolbar is connected to the same signal. Qt calls slots in the order
    // of connection, so the page has changed by the time the toolbar is refreshed.
    connect(&model_, &AppModel::sidebarChanged, this, &MainWindow::showScreen);
    // The Plugin Cleaner's scan button follows its scan, the settings and the plan sheet too.
    for (auto signal : {&AppModel::scanStateChanged, &AppModel::showInspectorChanged, &AppModel::sidebarChanged,
                        &AppModel::settingsProblemChanged, &AppModel::flowChanged}) {
        connect(&model_, signal, this, &MainWindow::refreshToolbar);
    }
    if (plugins_) {
        for (auto signal : {&PluginCleanerModel::stateChanged, &PluginCleanerModel::scannedAtChanged}) {
            connect(plugins_, signal, this, &MainWindow::refreshToolbar);
        }
    }
    connect(&model_, &AppModel::flowChanged, this, &MainWindow::followFlow);
    connect(activation_, &AppActivation::activated, &model_, [this] { model_.appBecameActive(); });
    connect(&model_, &AppModel::alertChanged, this, &MainWindow::followAlert);
    connect(&model_, &AppModel::alertPartsChanged, this, &MainWindow::followAlert);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &MainWindow::retranslate);
    // One button serves two scans, chosen by the sidebar at the moment of the click. With nothing
    // selected the comparison is false and the model's own scan starts.
    connect(scanButton_, &QPushButton::clicked, this, [this] {
        if (model_.sidebar() == SidebarItem::pluginCleaner) {
            if (model_.plugins()) model_.plugins()->scan();
        } else {
            model_.startScan();
        }
    });
    connect(inspectorButton_, &QPushButton::clicked, this,
            [this] { model_.setShowInspector(!model_.showInspector()); });
    // The signals report only later changes, so the first state is applied by hand. Through
    // followAlert this also shows an alert that was set before the window existed.
    retranslate();
    showScreen();
}

MainWindow::~MainWindow() = default;

// The pages take references to links_, workspace_ and activation_, so those must exist before the
// constructor's loop calls this.
QWidget* MainWindow::makeScreen(SidebarItem item) {
    switch (item) {
        case SidebarItem::overview:
            return new ReviewScreen(model_);
        case SidebarItem::pluginCleaner:
            if (plugins_) return new PluginCleanerPage(model_, *plugins_);
            return new PlaceholderScreen(model_.localizer(), screenTitle(item));
        case SidebarItem::protection:
            return new ProtectionScreen(model_, *links_);
        case SidebarItem::scope:
            return new ScopeScreen(model_, *links_, *activation_);
        case SidebarItem::reports:
            return new ReportsScreen(model_, *workspace_);
        case SidebarItem::language:
            return new LanguageScreen(model_);
        case SidebarItem::putBack:
            return new PutBackScreen(model_, *workspace_);
        case SidebarItem::spotlight:
            return new SpotlightScreen(model_);
    }
    // No default above, so that -Wswitch names a screen added without a page here.
    return new PlaceholderScreen(model_.localizer(), screenTitle(item));
}

// Called once, by the constructor. It records the bar in toolbar_, which sheetTop and orderTabs
// read, so it must run before either of them.
QWidget* MainWindow::makeToolbar() {
    auto* bar = new QWidget;
    toolbar_ = bar;
    bar->setObjectName("toolbar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(scanPill_);
    if (pluginScanPill_) row->addWidget(pluginScanPill_);
    row->addStretch();
    scanButton_->setSymbol("arrow.clockwise");
    inspectorButton_->setSymbol("sidebar.right");
    row->addWidget(scanButton_);
    row->addWidget(inspectorButton_);
    return bar;
}

QWidget& MainWindow::currentScreen() { return *screens_->currentWidget(); }

// No selection counts as the overview, the same fallback showScreen uses to pick the page, so the
// page and the controls that go with it agree.
bool MainWindow::onReview() const { return model_.sidebar().value_or(SidebarItem::overview) == SidebarItem::overview; }

void MainWindow::showScreen() {
    screens_->setCurrentWidget(screenOf_.at(model_.sidebar().value_or(SidebarItem::overview)));
    selectionBar_->setVisible(onReview());
    if (pluginSelectionBar_) pluginSelectionBar_->setVisible(model_.sidebar() == SidebarItem::pluginCleaner);
    // Comes last because orderTabs takes the stack's current page as one of its bands.
    orderTabs();
}

void MainWindow::refreshToolbar() {
    const Localizer& localizer = model_.localizer();
    if (model_.sidebar() == SidebarItem::pluginCleaner) {
        const auto& plugins = model_.plugins();
        // Without a plugin model this is false: the button then offers a first scan and is
        // disabled below.
        const bool scanned = plugins && plugins->scannedAt().has_value();
        scanButton_->setText(localizer.qtext(scanned ? L::toolbar::rescanPlugins() : L::toolbar::scanPlugins()));
        scanButton_->setEnabled(plugins && plugins->canScan());
        scanButton_->setToolTip(plugins_ ? QString::fromStdString(plugins_->scanButtonHelp()) : QString());
    } else {
        const AppModel::ScanState state = model_.scanState();
        scanButton_->setText(localizer.qtext(L::toolbar::rescan()));
        // A paused scan still counts as running, so a rescan cannot be started over it.
        scanButton_->setEnabled(state != AppModel::ScanState::scanning && state != AppModel::ScanState::paused);
        scanButton_->setToolTip(localizer.qtext(L::toolbar::rescanHelp()));
    }
    // The Plugin Cleaner tells its own scan's state.
    scanPill_->setVisible(model_.sidebar() != SidebarItem::pluginCleaner);
    if (pluginScanPill_) pluginScanPill_->setVisible(model_.sidebar() == SidebarItem::pluginCleaner);
    inspectorButton_->setVisible(onReview());
    inspectorButton_->setText(localizer.qtext(L::toolbar::inspector()));
    inspectorButton_->setToolTip(
        localizer.qtext(model_.showInspector() ? L::toolbar::inspectorHelpHide() : L::toolbar::inspectorHelpShow()));
}

void MainWindow::retranslate() {
    setWindowTitle(model_.localizer().qtext(L::app::name()));
    refreshToolbar();
    // An alert box that is already open gets its texts in the new language; no second box is
    // opened.
    followAlert();
}

void MainWindow::followFlow() {
    // Only the presence of a flow is compared with the presence of a sheet. While both exist,
    // further flow changes leave the open sheet in place.
    if (model_.flow() && !planSheet_) {
        planSheet_ = new PlanSheet(model_, *links_, this);
        planSheet_->setAttribute(Qt::WA_DeleteOnClose);
        // fitSheet works on planSheet_, so it comes after the assignment, and before open() so
        // that the sheet first appears with its room set.
        fitSheet();
        planSheet_->open();
    } else if (!model_.flow() && planSheet_) {
        // The pointer is cleared before done(), which deletes the sheet because of
        // WA_DeleteOnClose. A resize or flow change during the closing then finds no sheet.
        std::exchange(planSheet_, nullptr)->done(QDialog::Accepted);
    }
}

// The toolbar's lower edge in window coordinates. A toolbar 48 high at the window's top gives 48;
// with the window 800 high, fitSheet then passes a room of 752.
int MainWindow::sheetTop() const { return toolbar_->mapTo(this, QPoint(0, toolbar_->height())).y(); }

void MainWindow::fitSheet() {
    if (planSheet_) planSheet_->setRoom(height() - sheetTop());
}

void MainWindow::followAlert() {
    if (!model_.alert()) {
        // Taken out first: closing it reports back, and the model has no alert to clear.
        if (QMessageBox* box = std::exchange(alertBox_, nullptr)) box->done(QMessageBox::Ok);
        return;
    }
    const Localizer& localizer = model_.localizer();
    if (!alertBox_) {
        alertBox_ = new QMessageBox(this);
        alertBox_->setAttribute(Qt::WA_DeleteOnClose);
        alertBox_->setWindowModality(Qt::WindowModal);
        alertBox_->setIcon(QMessageBox::Warning);
        // However the box goes (its button, Escape, the window's close button), the alert ends.
        connect(alertBox_, &QDialog::finished, this, [this] {
            // Cleared before the model is told: ending the alert can lead back into followAlert,
            // which must not find this box and close it again.
            alertBox_ = nullptr;
            if (model_.alert()) model_.setAlert(std::nullopt);
        });
        // The text stays blank here because the last line of this method sets it on every pass.
        // That line takes the first button, so it relies on this being the only one.
        alertBox_->addButton(QString(), QMessageBox::AcceptRole);
        // open() returns without waiting for an answer, so the lines below fill in a new box and
        // an already open one alike.
        alertBox_->open();
    }
    alertBox_->setWindowTitle(localizer.qtext(L::app::name()));
    alertBox_->setText(localizer.qtext(L::app::name()));
    alertBox_->setInformativeText(QString::fromStdString(model_.alertText().value_or(std::string())));
    alertBox_->buttons().front()->setText(localizer.qtext(L::alert::ok()));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Return reaches the window when the focused control leaves it to the default button (the
    // footer's Review Deletion Plan); a text field keeps Return as its own.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool fieldFocused = qobject_cast<const QLineEdit*>(QApplication::focusWidget()) != nullptr;
    QPushButton* button = ReturnKey::windowDefault(*this);
    // Enter on the numeric keypad carries KeypadModifier, so that one is masked out. Shift+Return
    // still has a modifier left and goes to the base class.
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !fieldFocused && button) {
        // A disabled default button still uses up the key: nothing is clicked and the base class
        // does not see it.
        if (button->isEnabled()) button->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::focusNextPrevChild(bool next) {
    // Qt puts newly created widgets at the end of the focus chain, so controls made since the last
    // page change are sorted into their band just before focus moves.
    orderTabs();
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::orderTabs() {
    // The toolbar, the sidebar, the screen in the order it gives its own controls, then the
    // footer: each screen orders only itself, so the window joins them.
    const std::array<QWidget*, 5> bands{toolbar_, sidebar_, screens_->currentWidget(), selectionBar_,
                                        pluginSelectionBar_};
    // The chain is first sorted into bands, keeping the order within each, and relinked
    // afterwards. Toolbar t1 and t2, sidebar s1 and footer f1 found as f1, t1, s1, t2 become t1,
    // t2, s1, f1. Relinking during the walk would change the chain being followed.
    std::array<std::vector<QWidget*>, bands.size()> members;
    // Controls that Tab skips for now keep their places too: the radio buttons of a group that
    // are not its stop become it when checked.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() == Qt::NoFocus) continue;
        for (std::size_t band = 0; band < bands.size(); ++band) {
            if (bands[band] && (bands[band] == widget || bands[band]->isAncestorOf(widget))) {
                members[band].push_back(widget);
                break;
            }
        }
    }
    // Carried over from one band to the next, so the last control of a band leads to the first of
    // the following one; an empty band is simply passed over.
    QWidget* previous = nullptr;
    for (const auto& band : members) {
        for (QWidget* widget : band) {
            if (previous) setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The sheet's room depends on the window's height, so an open sheet is refitted at each
    // resize.
    fitSheet();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // and are not announced. Showing the window again after hide() is.
    if (!event->spontaneous()) emit appeared();
}

}  // namespace qm
