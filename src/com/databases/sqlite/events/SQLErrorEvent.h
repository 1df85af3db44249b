#pragma once

#include <QMetaType>
#include <QString>

// Failure of a database operation; it tells nothing about the cause.
class SQLErrorEvent {
public:
    static inline const QString ERROR = QStringLiteral("error");

    SQLErrorEvent() = default;
    explicit SQLErrorEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : m_type(type), m_bubbles(bubbles), m_cancelable(cancelable)
    {
    }

    QString type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

private:
    QString m_type;
    bool m_bubbles = false;
    bool m_cancelable = false;
};

Q_DECLARE_METATYPE(SQLErrorEvent)
