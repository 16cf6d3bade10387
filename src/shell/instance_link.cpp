#include "shell/instance_link.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace gridvane {

namespace {
constexpr char kRaise[] = "raise\n";

// True when the peer of a connected local socket runs as this user.
bool peerIsThisUser(QLocalSocket *socket) {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                     &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
#else
    (void)socket;
    return true; // the socket's own access rights are the check
#endif
}
} // namespace

QString instanceSocketPath(const QString &lockPath) {
    return lockPath + QStringLiteral(".socket");
}

InstanceListener::InstanceListener(QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceListener::accept);
}

bool InstanceListener::listen(const QString &socketPath) {
    if (m_server->listen(socketPath))
        return true;
    // What a killed instance left: the lock is ours, so no one listens there any more.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

void InstanceListener::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short request per connection; anything else is dropped with the connection.
            if (socket->bytesAvailable() < static_cast<qint64>(sizeof kRaise - 1))
                return;
            const QByteArray request = socket->read(sizeof kRaise - 1);
            socket->disconnectFromServer();
            if (request == kRaise)
                emit raiseRequested();
        });
    }
}

bool requestRaise(const QString &socketPath, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaise, sizeof kRaise - 1);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace gridvane
