/*
 * Carries the outcome of a failed operation as a plain value: type is the kind of event, errorType
 * the cause. A default-constructed event has both empty.
 */
#pragma once

#include <QMetaType>
#include <QString>

// The answer of a task operation that failed; errorType is one of the four
// codes. Its text stays empty.
class SyncOperationErrorEvent {
public:
    static inline const QString OPERATION_ERROR = QStringLiteral("OPERATION_ERROR");

    // Besides a failed call, TaskObject answers this when it has no invoker and when the server
    // has no rows for a catalog that shows none locally either.
    static inline const QString ERROR_CONNECTION_ERROR = QStringLiteral("ERROR_CONNECTION_ERROR");
    static inline const QString ERROR_OPERATION_ERROR = QStringLiteral("ERROR_OPERATION_ERROR");
    static inline const QString ERROR_CREDENTIALS_ERROR = QStringLiteral("ERROR_CREDENTIALS_ERROR");
    static inline const QString ERROR_SESSION_ERROR = QStringLiteral("ERROR_SESSION_ERROR");

    SyncOperationErrorEvent() = default;
    SyncOperationErrorEvent(const QString &type, const QString &errorType, bool bubbles = false,
                            bool cancelable = false)
        : type(type), errorType(errorType), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    QString errorType;
    QString text;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(SyncOperationErrorEvent)
