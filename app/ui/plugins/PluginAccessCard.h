#pragma once

#include "app/ui/kit/Card.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class PluginCleanerModel;
class ThemedButton;

// The Plugin Cleaner's card of plug-in folders: how many the last scan read, and, opened with
// "Show All", each folder written short with its status and notes, then where DAWs were looked
// for. Whether it is open is the card's own, and closed whenever the card is made.
class PluginAccessCard final : public Card {
    Q_OBJECT

public:
    PluginAccessCard(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    QLabel& summary() { return *summary_; }
    ThemedButton& toggleButton() { return *toggle_; }
    // The folder rows and the search-locations line, while open.
    QWidget& folders() { return *folders_; }

private:
    void refresh();

    AppModel& app_;
    PluginCleanerModel& plugins_;
    bool expanded_ = false;
    QLabel* title_;
    QLabel* summary_;
    ThemedButton* toggle_;
    QWidget* folders_;
    QVBoxLayout* folderRows_;
};

}  // namespace qm
