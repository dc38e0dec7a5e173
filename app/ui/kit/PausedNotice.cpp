/*
 * Keeps the notice in step with the model: both problem signals and a change of the localizer's
 * choice lead to refresh(), which sets visibility and wording afresh.
 */
#include "app/ui/kit/PausedNotice.h"

#include <QPushButton>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

PausedNotice::PausedNotice(AppModel& model, QWidget* parent) : WarningNotice(parent), model_(model) {
    // The problem is looked up at the click. When both exist, settings come first, as in
    // refresh(), so the button matches the text.
    connect(&button(), &QPushButton::clicked, this,
            [this] { model_.setSidebar(model_.settingsProblem() ? SidebarItem::scope : SidebarItem::protection); });
    for (auto signal : {&AppModel::settingsProblemChanged, &AppModel::exclusionProblemChanged}) {
        connect(&model_, signal, this, &PausedNotice::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &PausedNotice::refresh);
    // Sets the state that holds before any signal arrives.
    refresh();
}

void PausedNotice::refresh() {
    setVisible(model_.pausedNotice().has_value());
    const Localizer& localizer = model_.localizer();
    present(localizer.qtext(model_.settingsProblem() ? L::roomfind::pausedNoticeSettings()
                                                     : L::roomfind::pausedNoticeExclusions()),
            localizer.qtext(L::roomfind::pausedNoticeShow()));
}

}  // namespace qm
