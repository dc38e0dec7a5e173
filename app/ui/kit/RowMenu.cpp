/*
 * Builds the context menu for a row. buildForPath() makes the part that needs only a path, reveal
 * and copy; build() takes that menu for a candidate and adds the entry that leads to the
 * inspector. The actions hold the model and the PathActions by reference, so both must outlive the
 * menu.
 */
#include "app/ui/kit/RowMenu.h"

#include <QMenu>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/PathActions.h"
#include "core/catalog/L.h"

namespace qm {

std::unique_ptr<QMenu> RowMenu::build(AppModel& model, PathActions& actions, const Candidate& candidate,
                                      QWidget* parent) {
    auto menu = buildForPath(model.localizer(), actions, candidate.location, L::common::revealInFinder(), parent);
    if (!menu) return nullptr;
    // A candidate whose raw id is x1 has the row id "c:x1".
    const std::string rowID = "c:" + candidate.id.rawValue;
    menu->addSeparator();
    QObject::connect(menu->addAction(model.localizer().qtext(L::common::alwaysKeep())), &QAction::triggered,
                     [&model, rowID] {
                         // The entry itself keeps nothing: it sets the focused row and shows the
                         // inspector if it is closed.
                         model.setFocused(rowID);
                         if (!model.showInspector()) model.setShowInspector(true);
                     });
    return menu;
}

std::unique_ptr<QMenu> RowMenu::buildForPath(const Localizer& localizer, PathActions& actions,
                                             const std::string& location, const LocalizedMessage& revealTitle,
                                             QWidget* parent) {
    // A location that does not start with a slash, the empty one included, gets no menu, and
    // build() passes the null on.
    if (!location.starts_with('/')) return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    QObject::connect(menu->addAction(localizer.qtext(revealTitle)), &QAction::triggered,
                     [&actions, location] { actions.reveal(location); });
    QObject::connect(menu->addAction(localizer.qtext(L::common::copyPath())), &QAction::triggered,
                     [&actions, location] { actions.copy(location); });
    return menu;
}

}  // namespace qm
