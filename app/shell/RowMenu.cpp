/*
 * Builds the context menu for one result row from the candidate's path and id, wiring each entry
 * to the shared path actions or to the model. The caller owns the returned menu.
 */
#include "app/shell/RowMenu.h"

#include <QMenu>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/shell/PathActions.h"
#include "core/catalog/L.h"

namespace qm {

std::unique_ptr<QMenu> RowMenu::build(AppModel& model, PathActions& actions, const Candidate& candidate,
                                      QWidget* parent) {
    // Only absolute paths get a menu; "/tmp/a" passes and "tmp/a" returns null, so callers must
    // check the result.
    if (!candidate.location.starts_with('/')) return nullptr;
    const Localizer& localizer = model.localizer();
    auto menu = std::make_unique<QMenu>(parent);
    // Copied, because the entries fire after the candidate reference may be gone.
    const std::string location = candidate.location;
    const std::string rowID = "c:" + candidate.id.rawValue;
    QObject::connect(menu->addAction(localizer.qtext(L::common::revealInFinder())), &QAction::triggered,
                     [&actions, location] { actions.reveal(location); });
    QObject::connect(menu->addAction(localizer.qtext(L::common::copyPath())), &QAction::triggered,
                     [&actions, location] { actions.copy(location); });
    menu->addSeparator();
    QObject::connect(menu->addAction(localizer.qtext(L::common::alwaysKeep())), &QAction::triggered, [&model, rowID] {
        model.setFocused(rowID);
        if (!model.showInspector()) model.setShowInspector(true);
    });
    return menu;
}

}  // namespace qm
