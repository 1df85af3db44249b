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

// Memory store for tests; records every call as "read:key", "write:key",
// "remove:key" (values are never recorded). Reads answer on the next turn of
// the event loop by default; a test can hold them back and answer them later
// (answerHeld), never answer them, or make them fail. Writes can be held back
// the same way and answered later (answerHeldWrites).
class SecretStoreFake : public SecretStore {
public:
    enum class ReadMode { Answer, Hold, Fail };

    ~SecretStoreFake() override;
    SecretReadReply *read(const QString &key) override;
    // answers on the next turn of the event loop: stored unless the store fails;
    // held while writes are held
    SecretWriteReply *write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // Fail also makes writes and removals do nothing (a write answers that
    // nothing was stored), like a store that cannot be reached.
    void setReadMode(ReadMode mode) { m_mode = mode; }
    void setAvailable(bool available) { m_mode = available ? ReadMode::Answer : ReadMode::Fail; }
    // Answers every held read from the values as they are now.
    void answerHeld();
    int heldReads() const { return int(m_held.size()); }
    void setHoldWrites(bool hold) { m_holdWrites = hold; }
    // Answers every held write as the store stands now: stored unless it fails.
    void answerHeldWrites();
    int heldWrites() const { return int(m_heldWrites.size()); }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    struct Held {
        QString key;
        QPointer<SecretReadReply> reply;
    };
    struct HeldWrite {
        QString key;
        QString value;
        QPointer<SecretWriteReply> reply;
    };
    void answer(SecretReadReply *reply, const QString &key);
    void answer(SecretWriteReply *reply, const QString &key, const QString &value);

    ReadMode m_mode = ReadMode::Answer;
    bool m_holdWrites = false;
    QList<HeldWrite> m_heldWrites;
    QHash<QString, QString> m_values;
    QStringList m_calls;
    QList<Held> m_held;
};

} // namespace platform
