#include "app/ui/shell/InstanceChannel.h"

#include <stdexcept>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace qm {

namespace {

constexpr int waitMilliseconds = 1000;
const QByteArray showRequest = "show";

}  // namespace

QString InstanceChannel::nameFor(const std::string& home) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(home), QCryptographicHash::Sha256);
    // A full path: a bare name would put the socket in the shared temporary folder.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/dev.norvale.Quillmoor-" +
           QString::fromLatin1(digest.toHex().left(16));
}

bool InstanceChannel::askRunningToShow(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(waitMilliseconds)) return false;
    socket.write(showRequest);
    socket.flush();
    const bool sent = socket.waitForBytesWritten(waitMilliseconds) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

InstanceChannel::InstanceChannel(const QString& name, std::function<void()> onShow, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), onShow_(std::move(onShow)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by an app that ended without closing it: nobody answers on it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) throw std::runtime_error(server_->errorString().toStdString());
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request is four bytes; a peer that sends more is not an app of ours.
            const QByteArray received = socket->read(showRequest.size() + 1);
            socket->disconnectFromServer();
            if (received == showRequest) onShow_();
        });
    }
}

}  // namespace qm
