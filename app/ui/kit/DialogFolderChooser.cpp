/*
 * Asks for a folder in a dialog that does not block: chooseFolder returns once it is open, and the
 * answer reaches the callback later, as a path or as nullopt when the dialog is cancelled.
 */
#include "app/ui/kit/DialogFolderChooser.h"

#include <QApplication>
#include <QFileDialog>

namespace qm {

void DialogFolderChooser::chooseFolder(const std::string& prompt, const std::string& startFolder, Chosen chosen) {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(), QString::fromStdString(startFolder));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    // Exactly one of the two runs: accepting emits finished as well, so the answer goes there.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        // The dialog can still be read here, as deletion on close is deferred to the event loop.
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            chosen(files.front().toStdString());
        } else {
            chosen(std::nullopt);
        }
    });
    dialog->open();
}

}  // namespace qm
