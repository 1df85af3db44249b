#pragma once

#include <QString>

// The answer of a task operation that succeeded; its result list travels in
// the task object's operationComplete signal.
class SyncOperationResultEvent {
public:
    static inline const QString OPERATION_COMPLETE = QStringLiteral("OPERATION_COMPLETE");
};
