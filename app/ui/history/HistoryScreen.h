#pragma once

#include "app/ui/kit/SettingsPage.h"

namespace qm {

class AppModel;
class Workspace;

// The frame the history screens share: a settings page on the model and the workspace that asks
// the model to read its part of the disk again each time it is shown, and draws itself again
// when that part or the language changes. It reads and arranges only.
class HistoryScreen : public SettingsPage {
    Q_OBJECT

protected:
    HistoryScreen(AppModel& model, Workspace& workspace, QWidget* parent);

    // Starts the model's read of what the screen lists; the screen never waits for it.
    virtual void reload() = 0;
    // Draws the screen from the model as it is now.
    virtual void refresh() = 0;
    // Draws the screen again each time the model emits `changed`.
    void refreshOn(void (AppModel::*changed)());

    void showEvent(QShowEvent* event) override;

    AppModel& model_;
    Workspace& workspace_;
};

}  // namespace qm
