#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// The answer to one read of the secret store. It answers once, always after
// read() has returned, with finished(); then it deletes itself. Connect to
// finished() with a receiver, so that an answer that comes after the receiver
// is gone reaches nobody.
class SecretReadReply : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Pending,
        Found,    // value() holds the entry (it may be "")
        NotFound, // the store answered: no such entry
        Failed,   // no answer that can be trusted: no store, refused, locked, timed out
    };

    Status status() const { return m_status; }
    bool isFinished() const { return m_status != Status::Pending; }
    QString value() const { return m_value; }
    QString errorString() const { return m_error; }

    // Gives the answer; a second answer is dropped.
    void finish(Status status, const QString &value = QString(), const QString &error = QString());

signals:
    void finished();

private:
    Status m_status = Status::Pending;
    QString m_value;
    QString m_error;
};

// The answer to one write of the secret store: once, always after write()
// has returned, with finished(); then it deletes itself.
class SecretWriteReply : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    // the store holds the value
    bool isStored() const { return m_stored; }
    QString errorString() const { return m_error; }

    // Gives the answer; a second answer is dropped.
    void finish(bool stored, const QString &error = QString());

signals:
    void finished();

private:
    bool m_finished = false;
    bool m_stored = false;
    QString m_error;
};

// The protected store for small secrets (the account password). Every
// operation is asynchronous: reads and writes answer through their reply,
// removals finish later without an answer.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // A new reply that has not answered yet.
    virtual SecretReadReply *read(const QString &key) = 0;
    // A new reply that has not answered yet; a caller that does not need the
    // answer leaves it alone.
    virtual SecretWriteReply *write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    static SecretStore &instance();
    static void install(std::unique_ptr<SecretStore> store);
};

// The desktop store: the system keychain through QtKeychain (libsecret on
// Linux). A read that has not answered within the read timeout answers
// Failed; the keychain's own answer may still come later and then changes
// nothing. After the first sign that no secret service exists it logs one
// warning and stops asking for the rest of the run.
class SecretStoreDesktop : public SecretStore {
public:
    explicit SecretStoreDesktop(const QString &service);
    SecretReadReply *read(const QString &key) override;
    SecretWriteReply *write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // How long a read waits for the keychain before it answers Failed (30 s:
    // time enough to unlock a keyring at its prompt).
    void setReadTimeout(int ms) { m_readTimeout = ms; }
    bool unavailable() const { return m_state->unavailable; }

private:
    // Shared with the jobs still running, which may finish after the store is gone.
    struct State {
        bool unavailable = false;
        void markUnavailable(const QString &why);
    };

    QString m_service;
    int m_readTimeout = 30000;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace platform
