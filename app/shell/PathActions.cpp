/*
 * Shows a file in the desktop's file manager over D-Bus, opening its folder when that call fails,
 * and puts paths on the clipboard as text.
 */
#include "app/shell/PathActions.h"

#include <QByteArray>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace qm {
namespace {

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

void DesktopPathActions::reveal(const std::string& path) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 2000 ms, because only a real reply tells whether the
    // fallback below is needed; an error or a timeout falls through to it.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage) return;
    // Opens the folder, not the file: for /a/b.txt this is /a.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileUrl(path).toLocalFile()).path()));
}

void DesktopPathActions::copy(const std::string& path) {
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(path);
    data->setData("text/plain;charset=utf-8", bytes);
    data->setData("text/plain", bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace qm
