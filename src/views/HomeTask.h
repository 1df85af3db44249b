#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <utility>

// One task object of the home view with the connections made to it. Each
// task keeps its own list, so dropping one task cuts only its own listeners.
// The task object is a child of the part that runs it.
template <class T>
class HomeTask {
public:
    HomeTask() = default;
    HomeTask(const HomeTask &) = delete;
    HomeTask &operator=(const HomeTask &) = delete;
    ~HomeTask() { unlisten(); }

    T *get() const { return m_task; }
    T *operator->() const { return m_task; }
    explicit operator bool() const { return !m_task.isNull(); }

    // Holds a new task; any earlier one is disposed first.
    T *start(T *task)
    {
        dispose();
        m_task = task;
        return task;
    }
    // A listener on the task's signal, dropped with the task or by unlisten().
    template <class Signal, class... Rest>
    void listen(Signal signal, Rest &&...rest)
    {
        m_links << QObject::connect(m_task.data(), signal, std::forward<Rest>(rest)...);
    }
    void unlisten()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_links))
            QObject::disconnect(c);
        m_links.clear();
    }
    // Stops listening, disposes the task and lets it go.
    void dispose()
    {
        unlisten();
        if (T *t = m_task) {
            m_task = nullptr;
            t->dispose();
            t->deleteLater();
        }
    }
    // The view goes: the pending downloads are cancelled and the task disposed.
    void cancelAndDispose()
    {
        if (m_task)
            m_task->cancelarDescargasPendientes();
        dispose();
    }

private:
    QPointer<T> m_task;
    QList<QMetaObject::Connection> m_links;
};
