#include "com/core/BackgroundHelper.h"

#include "com/core/events/SyncOperationErrorEvent.h"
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
            unsubscribe();
            emit operationComplete({e.aditionalInformation});
        } else if (e.type == ServicioEvent::SERVICIO_FALLIDO) {
            unsubscribe();
            emit operationError(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
        }
    });
    m_subscriptions << connect(m_invoker, &JvtServiceInvoker::invokeError, this, [this] {
        unsubscribe();
        emit operationError(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
    });
    m_invoker->invokeGetStationDownloadSign();
}

void BackgroundHelper::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    unsubscribe();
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
