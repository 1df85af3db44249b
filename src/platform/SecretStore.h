#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// The protected store for small secrets (the account password). Reading waits
// for the answer; writes and removals are handed to the store and finish
// later. When the store cannot be reached its users keep the value in memory.
class SecretStore {
public:
    struct ReadResult {
        bool available = true; // false: no store could be reached
        QString value;         // "" when the entry is empty or missing
    };

    virtual ~SecretStore() = default;
    virtual ReadResult read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    static SecretStore &instance();
    static void install(std::unique_ptr<SecretStore> store);
};

// The desktop store: the system keychain through QtKeychain (libsecret on
// Linux). After the first failure to reach a secret service it logs one
// warning and stops asking for the rest of the run.
class SecretStoreDesktop : public SecretStore {
public:
    explicit SecretStoreDesktop(const QString &service);
    ReadResult read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // How long read() waits for the keychain.
    void setReadTimeout(int ms) { m_readTimeout = ms; }
    bool unavailable() const { return m_state->unavailable; }

private:
    // Shared with the jobs still running, which may finish after the store is gone.
    struct State {
        bool unavailable = false;
        void markUnavailable(const QString &why);
    };

    QString m_service;
    int m_readTimeout = 5000;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Memory store for tests; records every call as "read:key", "write:key",
// "remove:key" (values are never recorded).
class SecretStoreFake : public SecretStore {
public:
    ReadResult read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    void setAvailable(bool available) { m_available = available; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    bool m_available = true;
    QHash<QString, QString> m_values;
    QStringList m_calls;
};

} // namespace platform
