/*
 * Sends one signature request through the invoker and turns its signals into a single result or
 * error. The connections made for a request are kept in a list and cut before the outcome is
 * emitted, so one request is not answered twice. Disposal is final: later requests return without
 * a signal.
 */
#include "com/core/BackgroundHelper.h"

#include "com/service/JvtServiceInvoker.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackground, "com.core.BackgroundHelper")

BackgroundHelper::BackgroundHelper(QObject *parent) : QObject(parent), m_invoker(new JvtServiceInvoker(this)) {}

BackgroundHelper::~BackgroundHelper() = default;

void BackgroundHelper::getStationDownloadSign()
{
    if (m_disposed || !m_invoker)
        return;
    unsubscribe();
    m_subscriptions << connect(m_invoker, &JvtServiceInvoker::servicio, this, [this](const ServicioEvent &e) {
        if (e.type == ServicioEvent::SERVICIO_EXITOSO) {
            // Cut before emitting, so that a receiver which starts the next request from its
            // handler does not lose the new connections.
            unsubscribe();
            emit operationComplete(SyncOperationResultEvent(SyncOperationResultEvent::OPERATION_COMPLETE,
                                                            QVariantList{e.aditionalInformation}));
        } else if (e.type == ServicioEvent::SERVICIO_FALLIDO) {
            failed();
        }
    });
    m_subscriptions << connect(m_invoker, &JvtServiceInvoker::invokeError, this, &BackgroundHelper::failed);
    m_invoker->invokeGetStationDownloadSign();
}

void BackgroundHelper::failed()
{
    unsubscribe();
    emit operationError(SyncOperationErrorEvent(SyncOperationErrorEvent::OPERATION_ERROR,
                                                SyncOperationErrorEvent::ERROR_CONNECTION_ERROR));
}

void BackgroundHelper::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    unsubscribe();
    // Deletion is deferred because dispose() may be called from a handler that is still running
    // inside one of the invoker's signals.
    if (m_invoker)
        m_invoker->deleteLater();
    m_invoker = nullptr;
    qCDebug(lcBackground) << "disposed";
}

void BackgroundHelper::unsubscribe()
{
    for (const auto &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
}
