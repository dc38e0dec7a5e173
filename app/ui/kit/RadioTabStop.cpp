/*
 * Gives the checked button StrongFocus and the others ClickFocus, so a mouse click still focuses
 * them but Tab passes by.
 */
#include "app/ui/kit/RadioTabStop.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace qm {

void placeTabStopAtChecked(QButtonGroup& group) {
    const QAbstractButton* checked = group.checkedButton();
    for (QAbstractButton* button : group.buttons()) {
        button->setFocusPolicy(checked == nullptr || button == checked ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

}  // namespace qm
