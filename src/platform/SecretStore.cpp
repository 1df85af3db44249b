#include "platform/SecretStore.h"

#include "qzm_build_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecretStore, "platform.SecretStore")

namespace platform {

namespace {
std::unique_ptr<SecretStore> &slot()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

// Errors that mean no secret service answers at all, as opposed to a
// problem with one entry.
bool isUnreachable(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented
        || e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser
        || e == QKeychain::OtherError;
}
} // namespace

SecretStore &SecretStore::instance()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<SecretStoreDesktop>(QString::fromUtf8(BuildSettings::appId));
    return *s;
}

void SecretStore::install(std::unique_ptr<SecretStore> store) { slot() = std::move(store); }

SecretStoreDesktop::SecretStoreDesktop(const QString &service) : m_service(service) {}

void SecretStoreDesktop::State::markUnavailable(const QString &why)
{
    if (unavailable)
        return;
    unavailable = true;
    qCWarning(lcSecretStore) << "no secret service reachable, the account password is kept for this run only:"
                             << why;
}

SecretStore::ReadResult SecretStoreDesktop::read(const QString &key)
{
    ReadResult r;
    if (m_state->unavailable) {
        r.available = false;
        return r;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(m_readTimeout, &loop, &QEventLoop::quit);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        m_state->markUnavailable(QStringLiteral("no answer within %1 ms").arg(m_readTimeout));
        r.available = false;
        job->deleteLater();
        return r;
    }
    if (job->error() == QKeychain::NoError) {
        r.value = job->textData();
    } else if (job->error() != QKeychain::EntryNotFound) {
        if (isUnreachable(job->error()))
            m_state->markUnavailable(job->errorString());
        else
            qCWarning(lcSecretStore) << "reading a secret failed:" << job->errorString();
        r.available = !m_state->unavailable;
    }
    delete job;
    return r;
}

void SecretStoreDesktop::write(const QString &key, const QString &value)
{
    if (m_state->unavailable)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false); // never a clear-text file
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, job, [state = m_state, job] {
        if (job->error() == QKeychain::NoError)
            return;
        if (isUnreachable(job->error()))
            state->markUnavailable(job->errorString());
        else
            qCWarning(lcSecretStore) << "storing a secret failed:" << job->errorString();
    });
    job->start();
}

void SecretStoreDesktop::remove(const QString &key)
{
    if (m_state->unavailable)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [state = m_state, job] {
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            return;
        if (isUnreachable(job->error()))
            state->markUnavailable(job->errorString());
        else
            qCWarning(lcSecretStore) << "removing a secret failed:" << job->errorString();
    });
    job->start();
}

SecretStore::ReadResult SecretStoreFake::read(const QString &key)
{
    m_calls << QStringLiteral("read:") + key;
    ReadResult r;
    r.available = m_available;
    if (m_available)
        r.value = m_values.value(key);
    return r;
}

void SecretStoreFake::write(const QString &key, const QString &value)
{
    m_calls << QStringLiteral("write:") + key;
    if (m_available)
        m_values.insert(key, value);
}

void SecretStoreFake::remove(const QString &key)
{
    m_calls << QStringLiteral("remove:") + key;
    if (m_available)
        m_values.remove(key);
}

} // namespace platform
