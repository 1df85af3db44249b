#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One player per profile: the first start holds a lock in the profile's
// storage folder and listens on a local socket named after the folder; a
// later start finds the lock, asks the first player to raise its window and
// gives way. A lock left by a player that crashed is taken over.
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
    void listen();
    bool askToRaise();

    QString m_folder;
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
