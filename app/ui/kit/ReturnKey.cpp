#include "app/ui/kit/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace qm {

bool ReturnKey::clicks(QAbstractButton& button, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    button.click();
    return true;
}

}  // namespace qm
