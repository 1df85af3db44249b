#pragma once

#include <QObject>
#include <QString>
#include <cmath>
#include <type_traits>

// Announces changes of static observable fields by name.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void propertyChange(const QString &name);
};

// A field whose every change is announced through a ChangeNotifier.
// Reads convert implicitly; assignment announces when the value differs.
template <typename T, ChangeNotifier *(*Notifier)()>
class StaticField {
public:
    StaticField(const char *name, T value = T()) : m_name(name), m_value(std::move(value)) {}
    StaticField(const StaticField &) = delete;

    StaticField &operator=(const T &value)
    {
        if (same(value))
            return *this;
        m_value = value;
        emit Notifier()->propertyChange(QString::fromLatin1(m_name));
        return *this;
    }
    StaticField &operator=(const StaticField &other) { return *this = other.m_value; }

    operator const T &() const { return m_value; }
    const T &get() const { return m_value; }
    const T *operator->() const { return &m_value; }
    const char *name() const { return m_name; }

private:
    bool same(const T &value) const
    {
        if constexpr (std::is_floating_point_v<T>)
            return (std::isnan(value) && std::isnan(m_value)) || value == m_value;
        else
            return value == m_value;
    }

    const char *m_name;
    T m_value;
};
