#include "app/ui/kit/Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/catalog/L.h"

namespace qm {

QMessageBox* openConfirmation(QWidget& parent, const ConfirmationTexts& texts, std::function<void()> confirmed,
                              std::function<void()> closed) {
    auto* box = new QMessageBox(&parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(texts.destructive ? QMessageBox::Warning : QMessageBox::Information);
    // Titled as every window of the app is: its name, the same in every language.
    box->setWindowTitle(QString::fromStdString(L::app::name().english));
    box->setText(texts.title);
    box->setInformativeText(texts.message);
    auto* confirm =
        box->addButton(texts.confirm, texts.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    auto* cancel = box->addButton(texts.cancel, QMessageBox::RejectRole);
    // Return answers with the default button wherever the focus is, Space with the focused one: a
    // reflexive Return never removes, turns off or replaces anything.
    for (QPushButton* button : {confirm, cancel}) button->setAutoDefault(false);
    box->setEscapeButton(cancel);
    box->setDefaultButton(texts.destructive ? cancel : confirm);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, confirm, confirmed = std::move(confirmed), closed = std::move(closed)] {
                         const bool yes = box->clickedButton() == confirm;
                         if (closed) closed();
                         if (yes && confirmed) confirmed();
                     });
    box->open();
    return box;
}

}  // namespace qm
