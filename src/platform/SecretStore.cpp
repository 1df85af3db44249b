/*
 * Keeps secrets in the system keychain through asynchronous QtKeychain jobs. read() and write()
 * return a reply at once, and the job's handler, or for reads a timer, later calls finish(), which
 * queues the finished() signal and the reply's deletion. The handlers share one State with the
 * store, and once it is marked unavailable, later calls start no job: reads and writes fail at
 * once and removals do nothing.
 */
#include "platform/SecretStore.h"

#include "qzm_build_settings.h"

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
    // Denied access and the catch-all OtherError count as well, so a single such answer ends the
    // use of the keychain for this store.
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::AccessDenied
           || e == QKeychain::AccessDeniedByUser || e == QKeychain::OtherError;
}
// A reply's answer goes out from the event loop, then the reply goes.
template <class Reply>
void announceLater(Reply *reply)
{
    // The reply is the context object, so the queued call is dropped if the reply is destroyed
    // first. Deletion comes after the signal, so slots can still read the answer.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            emit reply->finished();
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}
} // namespace

void SecretReadReply::finish(Status status, const QString &value, const QString &error)
{
    // The first answer wins, be it the keychain's or the timeout's. Pending is turned away because
    // it would announce and delete a reply that still counts as unfinished.
    if (isFinished() || status == Status::Pending)
        return;
    m_status = status;
    m_value = value;
    m_error = error;
    // never before read() has returned, so that its caller is connected
    announceLater(this);
}

void SecretWriteReply::finish(bool stored, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_stored = stored;
    m_error = error;
    // never before write() has returned, so that its caller is connected
    announceLater(this);
}

SecretStore &SecretStore::instance()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<SecretStoreDesktop>(QString::fromUtf8(BuildSettings::appId));
    return *s;
}

// The old store is destroyed, yet its running jobs may go on, since their handlers hold the shared
// State and not the store.
void SecretStore::install(std::unique_ptr<SecretStore> store) { slot() = std::move(store); }

SecretStoreDesktop::SecretStoreDesktop(const QString &service) : m_service(service) {}

void SecretStoreDesktop::State::markUnavailable(const QString &why)
{
    // Several running jobs may fail one after the other; only the first of them logs. Nothing here
    // resets the flag.
    if (unavailable)
        return;
    unavailable = true;
    qCWarning(lcSecretStore) << "no secret service reachable, the account password is kept for this run only:" << why;
}

SecretReadReply *SecretStoreDesktop::read(const QString &key)
{
    auto *reply = new SecretReadReply;
    if (m_state->unavailable) {
        // Finishing before the return is fine, as the signal waits for the event loop and the
        // caller can still connect.
        reply->finish(SecretReadReply::Status::Failed, QString(), QStringLiteral("no secret service"));
        return reply;
    }
    // The job deletes itself once the keychain has answered, however late;
    // deleting it earlier would leave the keychain answering a freed job.
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    // With the reply as receiver, the handler is disconnected once the reply is gone, so the raw
    // pointer is not used after that. The state is captured by shared pointer because the store
    // may be gone too.
    QObject::connect(job, &QKeychain::Job::finished, reply, [state = m_state, reply, job] {
        const QKeychain::Error error = job->error();
        if (error == QKeychain::NoError) {
            reply->finish(SecretReadReply::Status::Found, job->textData());
        } else if (error == QKeychain::EntryNotFound) {
            reply->finish(SecretReadReply::Status::NotFound);
        } else {
            if (isUnreachable(error))
                state->markUnavailable(job->errorString());
            else
                qCWarning(lcSecretStore) << "reading a secret failed:" << job->errorString();
            reply->finish(SecretReadReply::Status::Failed, QString(), job->errorString());
        }
    });
    // Bound to the reply, so the timer does nothing once it is deleted. With the default of 30000
    // ms, a keychain answer after 31 s finds the reply already finished as Failed.
    QTimer::singleShot(m_readTimeout, reply, [reply, ms = m_readTimeout] {
        if (reply->isFinished())
            return;
        qCWarning(lcSecretStore) << "the keychain did not answer a read within" << ms << "ms";
        reply->finish(SecretReadReply::Status::Failed, QString(), QStringLiteral("no answer within %1 ms").arg(ms));
    });
    job->start();
    return reply;
}

SecretWriteReply *SecretStoreDesktop::write(const QString &key, const QString &value)
{
    auto *reply = new SecretWriteReply;
    if (m_state->unavailable) {
        reply->finish(false, QStringLiteral("no secret service"));
        return reply;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false); // never a clear-text file
    job->setKey(key);
    job->setTextData(value);
    // The caller may delete the reply while the job runs; the QPointer then turns null and the
    // answer is skipped.
    QPointer<SecretWriteReply> answer(reply);
    // Here the job itself is the receiver, unlike in read(), so an error is still logged and an
    // unreachable keychain still noted when nobody holds the reply.
    QObject::connect(job, &QKeychain::Job::finished, job, [state = m_state, job, answer] {
        const QKeychain::Error error = job->error();
        if (error != QKeychain::NoError) {
            if (isUnreachable(error))
                state->markUnavailable(job->errorString());
            else
                qCWarning(lcSecretStore) << "storing a secret failed:" << job->errorString();
        }
        if (answer)
            answer->finish(error == QKeychain::NoError, job->errorString());
    });
    job->start();
    return reply;
}

void SecretStoreDesktop::remove(const QString &key)
{
    if (m_state->unavailable)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [state = m_state, job] {
        // A missing entry counts as success: the key is gone either way.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            return;
        if (isUnreachable(job->error()))
            state->markUnavailable(job->errorString());
        else
            qCWarning(lcSecretStore) << "removing a secret failed:" << job->errorString();
    });
    job->start();
}

} // namespace platform
