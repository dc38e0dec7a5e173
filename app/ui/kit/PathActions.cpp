/*
 * Hands reveals to revealInFileManager and puts a path's bytes on the clipboard.
 */
#include "app/ui/kit/PathActions.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/ui/kit/FileManagerReveal.h"

namespace qm {

void DesktopPathActions::reveal(const std::string& path) { revealInFileManager(path); }

void DesktopPathActions::copy(const std::string& path) {
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(path);
    // Set as bytes, not with setText(), so no conversion to QString can alter them here.
    data->setData("text/plain;charset=utf-8", bytes);
    data->setData("text/plain", bytes);
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace qm
