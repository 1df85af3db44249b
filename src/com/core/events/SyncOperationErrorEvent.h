#pragma once

#include <QString>

// The answer of a task operation that failed; its code travels in the task
// object's operationError signal.
class SyncOperationErrorEvent {
public:
    static inline const QString OPERATION_ERROR = QStringLiteral("OPERATION_ERROR");

    static inline const QString ERROR_CONNECTION_ERROR = QStringLiteral("ERROR_CONNECTION_ERROR");
    static inline const QString ERROR_OPERATION_ERROR = QStringLiteral("ERROR_OPERATION_ERROR");
    static inline const QString ERROR_CREDENTIALS_ERROR = QStringLiteral("ERROR_CREDENTIALS_ERROR");
    static inline const QString ERROR_SESSION_ERROR = QStringLiteral("ERROR_SESSION_ERROR");
};
