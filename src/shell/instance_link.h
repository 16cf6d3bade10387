// The link between the running window and a second start: the instance that holds the lock
// listens on a local socket beside it, and a second start asks it there to bring its window
// back (restored from minimised, raised, active). The socket is the user's alone, and a request
// is heard only from a peer of the same user.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace gridvane {

// The socket's path for a lock path.
QString instanceSocketPath(const QString &lockPath);

class InstanceListener : public QObject {
    Q_OBJECT
public:
    explicit InstanceListener(QObject *parent = nullptr);
    // Starts listening; call only while holding the lock (a socket left by a killed instance is
    // replaced). False when the socket cannot be made.
    bool listen(const QString &socketPath);

signals:
    void raiseRequested();

private:
    void accept();
    QLocalServer *m_server;
};

// Asks the running instance to bring its window back; false when it could not be reached.
bool requestRaise(const QString &socketPath, int timeoutMs = 1000);

} // namespace gridvane
