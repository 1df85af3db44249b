#pragma once

#include <QObject>

// An observable field of a model class: a Q_PROPERTY with a getter, a setter
// that notifies only on a change, and its change signal <name>Changed().
// Use inside a Q_OBJECT class; it leaves the class in the public section.
#define QZM_OBSERVABLE(Type, name, Setter)                                                           \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                \
public:                                                                                              \
    Type name() const { return m_##name; }                                                           \
    void Setter(const Type &value)                                                                   \
    {                                                                                                \
        if (m_##name == value)                                                                       \
            return;                                                                                  \
        m_##name = value;                                                                            \
        emit name##Changed();                                                                        \
    }                                                                                                \
    Q_SIGNAL void name##Changed();                                                                   \
                                                                                                     \
private:                                                                                             \
    Type m_##name = Type();                                                                          \
                                                                                                     \
public:
