#include "com/util/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/file.h>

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
    if (m_locked)
        return true;
    QDir().mkpath(m_folder);
    switch (takeLock()) {
    case Lock::Taken:
        listen();
        return true;
    case Lock::Unavailable:
        // No way to tell whether another player runs: start rather than refuse.
        return true;
    case Lock::Held:
        break;
    }
    QFile holder(m_lockPath);
    const QByteArray pid = holder.open(QIODevice::ReadOnly) ? holder.readLine(32).trimmed() : QByteArray();
    qCInfo(lcSingleInstance) << "another player runs on this profile, process" << pid.constData();
    if (!askToRaise())
        qCWarning(lcSingleInstance) << "the running player did not answer";
    return false;
}

SingleInstance::Lock SingleInstance::takeLock()
{
    // The file stays when the player ends: removing it could let a later
    // start lock a file that another start has already opened.
    if (!m_lock.open(QIODevice::ReadWrite)) {
        qCWarning(lcSingleInstance) << "cannot open the profile lock" << m_lockPath << m_lock.errorString();
        return Lock::Unavailable;
    }
    if (::flock(m_lock.handle(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        m_lock.close();
        if (error == EWOULDBLOCK)
            return Lock::Held;
        qCWarning(lcSingleInstance) << "cannot take the profile lock" << m_lockPath << std::strerror(error);
        return Lock::Unavailable;
    }
    m_locked = true;
    // The process id, for whoever looks; the lock itself is the system's and
    // needs nothing on the disk, so the file is not synced.
    m_lock.resize(0);
    m_lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    m_lock.flush();
    return Lock::Taken;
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
