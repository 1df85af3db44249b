#include "com/util/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSingleInstance, "com.util.SingleInstance")

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const char *const kLockFile = "player.lock";
// How long a later start tries to reach a first player that is still starting.
constexpr int kReachMs = 5000;
} // namespace

SingleInstance::SingleInstance(const QString &storageFolder, QObject *parent)
    : QObject(parent), m_folder(QDir(storageFolder).absolutePath()),
      m_lockPath(QDir(m_folder).filePath(QLatin1String(kLockFile))), m_lock(m_lockPath)
{
    // A running player keeps its lock however long it runs; only a lock whose
    // process is gone counts as stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName(const QString &storageFolder)
{
    const QByteArray key = QDir(storageFolder).absolutePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("qorvane-player-") + QString::fromLatin1(hash);
}

bool SingleInstance::acquire()
{
    if (m_lock.isLocked())
        return true;
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // No way to tell whether another player runs: start rather than refuse.
        qCWarning(lcSingleInstance) << "cannot take the profile lock" << m_lockPath << "error" << m_lock.error();
        return true;
    }
    qint64 pid = 0;
    QString host, app;
    m_lock.getLockInfo(&pid, &host, &app);
    qCInfo(lcSingleInstance) << "another player runs on this profile, process" << pid;
    if (!askToRaise())
        qCWarning(lcSingleInstance) << "the running player did not answer";
    return false;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    // The lock is ours, so a socket left under the name is a crashed player's.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine(64) == kRaise)
                        emit raiseRequested();
                }
                if (socket->bytesAvailable() > 64)
                    socket->abort();
            });
        }
    });
    if (!m_server->listen(name))
        qCWarning(lcSingleInstance) << "cannot listen for later starts:" << m_server->errorString();
}

bool SingleInstance::askToRaise()
{
    // The first player may have taken the lock and not listen yet.
    const QDeadlineTimer deadline(kReachMs);
    const QString name = serverName(m_folder);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 500)))) {
            socket.write(kRaise);
            const bool sent = socket.waitForBytesWritten(int(std::clamp<qint64>(deadline.remainingTime(), 1, 2000)));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        // Not listening yet: wait a moment for it before the next try.
        QLocalSocket::LocalSocketError error = socket.error();
        if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError)
            return false;
        QThread::msleep(100);
    }
    return false;
}
