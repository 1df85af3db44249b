#pragma once

#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/core/events/SyncOperationResultEvent.h"
#include "com/service/JvtServiceInvoker.h"

#include <QList>
#include <QObject>
#include <QPointer>

// Task object of the update checker: asks the selected server for the
// station's index signature. Owns a remote invoker and nothing else.
class BackgroundHelper : public QObject {
    Q_OBJECT
public:
    explicit BackgroundHelper(QObject *parent = nullptr);
    ~BackgroundHelper() override;

    // Answers operationComplete with {signature} ("" when the server sent
    // none) or operationError with ERROR_CONNECTION_ERROR.
    void getStationDownloadSign();

    // Drops the invoker; nothing is signalled afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    JvtServiceInvoker *invoker() const { return m_invoker; }

signals:
    void operationComplete(const SyncOperationResultEvent &event);
    void operationError(const SyncOperationErrorEvent &event);

private:
    void failed();
    void unsubscribe();

    QPointer<JvtServiceInvoker> m_invoker;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_disposed = false;
};
