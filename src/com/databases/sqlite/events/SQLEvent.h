#pragma once

#include <QMetaType>
#include <QString>

// Completion of a database operation; no payload.
class SQLEvent {
public:
    static inline const QString RESULT = QStringLiteral("result");

    SQLEvent() = default;
    explicit SQLEvent(const QString &type, bool bubbles = false, bool cancelable = false)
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

Q_DECLARE_METATYPE(SQLEvent)
