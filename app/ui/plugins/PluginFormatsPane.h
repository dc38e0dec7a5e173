#pragma once

#include "app/ui/kit/Card.h"

class QLabel;
class QProgressBar;

namespace qm {

class AppModel;
class PluginCleanerModel;
class PluginFormatList;
class SearchField;
class ThemedButton;

// The Plugin Cleaner's working pane: its title with the scan's activity and the plug-in search,
// the prompt to scan before the first scan, the hint to check the DAWs used when none is, and
// the list of formats with their bundles. The search text belongs to the model; a search-focus
// request of the model (the Find command) moves the keyboard into the search field.
class PluginFormatsPane final : public Card {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 480;

    PluginFormatsPane(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);

    SearchField& searchField() { return *search_; }
    ThemedButton& scanButton() { return *scanButton_; }
    QWidget& notScannedPrompt() { return *prompt_; }
    QWidget& emptyHint() { return *hint_; }
    QLabel& activity() { return *activity_; }
    PluginFormatList& list() { return *list_; }

private:
    void refresh();

    AppModel& app_;
    PluginCleanerModel& plugins_;
    QLabel* title_;
    QProgressBar* progress_;
    QLabel* activity_;
    SearchField* search_;
    QWidget* prompt_;
    QLabel* promptText_;
    ThemedButton* scanButton_;
    QWidget* hint_;
    QLabel* hintTitle_;
    QLabel* hintText_;
    PluginFormatList* list_;
};

}  // namespace qm
