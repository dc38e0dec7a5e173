#pragma once

#include "app/ui/kit/SelectionFooter.h"

namespace qm {

class AppModel;
class PluginCleanerModel;

// The bar along the bottom of the Plugin Cleaner: how many plug-ins are ticked and about how much
// space they hold, that they go to the Trash, Clear, and Review Deletion Plan, which is off while
// nothing is ticked, a plan sheet is open or the plug-in scan runs.
class PluginSelectionBar final : public SelectionFooter {
    Q_OBJECT

public:
    PluginSelectionBar(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& app_;
    PluginCleanerModel& plugins_;
};

}  // namespace qm
