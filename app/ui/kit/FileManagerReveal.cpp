/*
 * Turns paths into file URLs and asks the file manager over the session bus to show one. The
 * request returns at once; a watcher handles the reply and opens the containing folder if it is an
 * error.
 */
#include "app/ui/kit/FileManagerReveal.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qm {

QUrl localFileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

void revealInFileManager(const std::string& path) {
    const QUrl url = localFileUrl(path);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // No answer within 2000 ms counts as an error too. The watcher has no parent, so it deletes
    // itself when finished.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [url](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (!done->isError()) return;
        // For /a/b.txt this opens /a.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).path()));
    });
}

}  // namespace qm
