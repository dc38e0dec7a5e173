/*
 * Keeps reading and drawing apart: each show event, spontaneous ones included, calls reload(),
 * while refresh() is connected to language changes and to the model signals registered through
 * refreshOn().
 */
#include "app/ui/history/HistoryScreen.h"

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"

namespace qm {

HistoryScreen::HistoryScreen(AppModel& model, Workspace& workspace, QWidget* parent)
    : SettingsPage(parent), model_(model), workspace_(workspace) {
    connect(&model_.localizer(), &Localizer::choiceChanged, this, [this] { refresh(); });
}

void HistoryScreen::refreshOn(void (AppModel::*changed)()) {
    connect(&model_, changed, this, [this] { refresh(); });
}

void HistoryScreen::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    reload();
}

}  // namespace qm
