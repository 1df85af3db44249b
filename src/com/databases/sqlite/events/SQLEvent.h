#pragma once

#include "com/databases/sqlite/events/DataBaseEvent.h"

#include <QMetaType>

// Completion of a database operation; no payload.
class SQLEvent : public DataBaseEvent {
public:
    static inline const QString RESULT = QStringLiteral("result");

    using DataBaseEvent::DataBaseEvent;
};

Q_DECLARE_METATYPE(SQLEvent)
