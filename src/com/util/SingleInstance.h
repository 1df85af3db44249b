#pragma once

#include <QFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One player per profile: the first start holds a lock on a file in the
// profile's storage folder and listens on a local socket named after the
// folder; a later start finds the lock, asks the first player to raise its
// window and gives way. The lock is the system's lock on the open file, so it
// ends with the process that holds it: a player that crashed leaves none.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &storageFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the profile's player from now on; false when
    // another player holds the profile (it has been asked to raise its window).
    [[nodiscard]] bool acquire();

    QString lockPath() const { return m_lockPath; }
    // The local socket name of a profile folder.
    static QString serverName(const QString &storageFolder);

signals:
    // A later start of the same profile asked for the window.
    void raiseRequested();

private:
    enum class Lock { Taken, Held, Unavailable };
    Lock takeLock();
    void listen();
    bool askToRaise();

    QString m_folder;
    QString m_lockPath;
    QFile m_lock;
    bool m_locked = false;
    QLocalServer *m_server = nullptr;
};
