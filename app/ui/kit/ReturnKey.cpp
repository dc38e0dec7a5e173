#include "app/ui/kit/ReturnKey.h"

#include <QKeyEvent>
#include <QPushButton>

namespace qm {

bool ReturnKey::clicks(QAbstractButton& button, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    const QPushButton* shownDefault = windowDefault(button);
    if (shownDefault != nullptr && shownDefault != &button) return false;
    button.click();
    return true;
}

QPushButton* ReturnKey::windowDefault(const QWidget& widget) {
    const QWidget* window = widget.window();
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // A sheet's buttons are its own: they are the default of the sheet, not of its parent.
        if (button->isDefault() && button->window() == window && button->isVisible()) return button;
    }
    return nullptr;
}

}  // namespace qm
