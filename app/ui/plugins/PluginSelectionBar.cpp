/*
 * Keeps the footer in step with the plug-in selection, the scan and the open flow. Button clicks
 * go to the two models, and the connected signals lead back to refresh(), which reads everything
 * anew, so this class holds no copy that could go stale.
 */
#include "app/ui/plugins/PluginSelectionBar.h"

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

PluginSelectionBar::PluginSelectionBar(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : SelectionFooter(0, parent), app_(app), plugins_(plugins) {
    connect(&clearButton(), &QPushButton::clicked, this, [this] { plugins_.clearSelection(); });
    connect(&reviewButton(), &QPushButton::clicked, this, [this] { app_.openPluginPlanReview(); });
    // One loop over a braced list compiles only while these three signals share one signature.
    for (auto signal : {&PluginCleanerModel::selectionChanged, &PluginCleanerModel::bundlesChanged,
                        &PluginCleanerModel::stateChanged}) {
        connect(&plugins_, signal, this, &PluginSelectionBar::refresh);
    }
    connect(&app_, &AppModel::flowChanged, this, &PluginSelectionBar::refresh);
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginSelectionBar::refresh);
    // Signals report later changes only, so the first texts are set here.
    refresh();
}

void PluginSelectionBar::refresh() {
    showSelection(app_.localizer(), PluginPageText::selectionSummary(plugins_), L::plugins::selectionTrashNote(),
                  !plugins_.selection().selected.empty(),
                  !app_.flow() && plugins_.state() != PluginCleanerModel::ScanState::scanning);
}

}  // namespace qm
