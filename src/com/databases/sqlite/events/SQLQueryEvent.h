#pragma once

#include "com/databases/sqlite/events/SQLEvent.h"

#include <QList>
#include <QVariantMap>

// One row of a select, keyed by column name.
using SqlRow = QVariantMap;
using SqlRows = QList<SqlRow>;

// Completion of a select, carrying every row found.
class SQLQueryEvent : public SQLEvent {
public:
    static inline const QString QUERY_RESULT = QStringLiteral("QUERY_RESULT");

    SQLQueryEvent() = default;
    SQLQueryEvent(const QString &type, const SqlRows &queryResults, bool bubbles = false, bool cancelable = false)
        : SQLEvent(type, bubbles, cancelable), queryResults(queryResults)
    {
    }

    SqlRows queryResults;
};

Q_DECLARE_METATYPE(SQLQueryEvent)
