#pragma once

#include "com/databases/sqlite/events/DataBaseEvent.h"

#include <QMetaType>

// Failure of a database operation; it tells nothing about the cause.
class SQLErrorEvent : public DataBaseEvent {
public:
    static inline const QString ERROR = QStringLiteral("error");

    using DataBaseEvent::DataBaseEvent;
};

Q_DECLARE_METATYPE(SQLErrorEvent)
