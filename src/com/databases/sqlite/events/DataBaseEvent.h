#pragma once

#include <QString>

// What every outcome event of the database carries: its type and the two
// dispatch flags.
class DataBaseEvent {
public:
    DataBaseEvent() = default;
    explicit DataBaseEvent(const QString &type, bool bubbles = false, bool cancelable = false)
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
