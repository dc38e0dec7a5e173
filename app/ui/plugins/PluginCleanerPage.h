#pragma once

#include <memory>

#include <QScrollArea>
#include <QTimer>

class QFrame;
class QLabel;
class QRadioButton;

namespace qm {

class AppModel;
class PathActions;
class PausedNotice;
class PluginAccessCard;
class PluginCleanerModel;
class PluginFormatsPane;
class PluginHostsPane;
class ThemedButton;

// The Plugin Cleaner screen: one scrolling page with the title and this Mac's processor and
// system, the notices (removals paused, a host running, the last run), the plug-in folders card,
// how the user chooses (by DAW or themselves) and the two panes. It reads the app model and the
// Plugin Cleaner model and calls them; it keeps nothing of its own.
class PluginCleanerPage final : public QScrollArea {
    Q_OBJECT

public:
    PluginCleanerPage(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);
    ~PluginCleanerPage() override;

    // Where "Show Report" reveals the report; the desktop's unless a test gives its own.
    void setPathActions(std::unique_ptr<PathActions> actions);

    QLabel& machineLine() { return *machine_; }
    QFrame& hostRunningBanner() { return *hostBanner_; }
    QLabel& hostRunningText() { return *hostText_; }
    ThemedButton& checkAgainButton() { return *checkAgain_; }
    QFrame& lastRunCard() { return *lastRun_; }
    QLabel& lastRunText() { return *lastRunText_; }
    ThemedButton& showReportButton() { return *showReport_; }
    ThemedButton& putBackButton() { return *putBack_; }
    PluginAccessCard& accessCard() { return *access_; }
    QRadioButton& dawModeButton() { return *dawMode_; }
    QRadioButton& manualModeButton() { return *manualMode_; }
    QLabel& keptFormatsLine() { return *keptFormats_; }
    ThemedButton& editChoicesButton() { return *editChoices_; }
    PluginHostsPane& hostsPane() { return *hosts_; }
    PluginFormatsPane& formatsPane() { return *formats_; }

private:
    void refresh();

    AppModel& app_;
    // A scan reports bundles one by one: the notices follow them at most ten times a second.
    QTimer bundlesSettled_;
    PluginCleanerModel& plugins_;
    std::unique_ptr<PathActions> actions_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* machine_;
    QWidget* machineCapsule_;
    PausedNotice* paused_;
    QFrame* hostBanner_;
    QLabel* hostText_;
    ThemedButton* checkAgain_;
    QFrame* lastRun_;
    QLabel* lastRunText_;
    ThemedButton* showReport_;
    ThemedButton* putBack_;
    PluginAccessCard* access_;
    QLabel* question_;
    QRadioButton* dawMode_;
    QRadioButton* manualMode_;
    QLabel* keptFormats_;
    ThemedButton* editChoices_;
    PluginHostsPane* hosts_;
    PluginFormatsPane* formats_;
};

}  // namespace qm
