#pragma once

#include <QObject>

// An observable field of a model class: a Q_PROPERTY with a getter, a setter
// that notifies only on a change, and its change signal <name>Changed().
// A class that declares a signal observableChanged() also hears, with that
// one signal, of a change to any of its fields (one connection where a
// watcher of many objects would need one per field). A class with a member
// observableFieldChanged() has that called instead, and sends the signal there.
// Use inside a Q_OBJECT class; it leaves the class in the public section.
#define QZM_OBSERVABLE(Type, name, Setter)                                                                             \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                                  \
public:                                                                                                                \
    Type name() const { return m_##name; }                                                                             \
    void Setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        if (m_##name == value)                                                                                         \
            return;                                                                                                    \
        m_##name = value;                                                                                              \
        emit name##Changed();                                                                                          \
        [](auto *self) {                                                                                               \
            if constexpr (requires { self->observableFieldChanged(); })                                                \
                self->observableFieldChanged();                                                                        \
            else if constexpr (requires { self->observableChanged(); })                                                \
                emit self->observableChanged();                                                                        \
        }(this);                                                                                                       \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name = Type();                                                                                            \
                                                                                                                       \
public:
