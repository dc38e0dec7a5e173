/*
 * Opens a password dialog over the window in front and returns without waiting for the reply.
 */
#include "app/ui/plansheet/DialogPasswordPrompter.h"

#include <QApplication>

#include "app/ui/plansheet/PasswordDialog.h"

namespace qm {

void DialogPasswordPrompter::askPassword(const std::string& reason, const std::string& cancelTitle, Answer answer) {
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr) front = QApplication::activeWindow();
    auto* dialog = new PasswordDialog(localizer_, reason, cancelTitle, std::move(answer), front);
    // Nothing here keeps the pointer, so the dialog has to delete itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace qm
