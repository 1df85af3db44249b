/*
 * Holds one pending function and a single-shot timer. Scheduling again before the timeout replaces
 * the function and restarts the wait; after firing, the object deletes itself, so an instance
 * serves one delay.
 */
#include "util/ExecuteDelay.h"

#include <QtMath>

ExecuteDelay::ExecuteDelay(QObject *owner) : QObject(owner)
{
    Q_ASSERT(owner);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ExecuteDelay::fire);
}

void ExecuteDelay::executeDelay(std::function<void()> fn, double delayMs)
{
    executeDelay([fn = std::move(fn)](const QVariant &) { fn(); }, delayMs);
}

void ExecuteDelay::executeDelay(std::function<void(const QVariant &)> fn, double delayMs)
{
    fnc2 = std::move(fn);
    delay = delayMs;
    start();
}

void ExecuteDelay::execute(std::function<void(const QVariant &)> first, std::function<void(const QVariant &)> second)
{
    fnc2 = std::move(second);
    // The first function may destroy the owner and this object with it; the guard then skips the
    // start.
    QPointer<ExecuteDelay> self(this);
    if (first)
        first(params);
    if (self)
        start();
}

void ExecuteDelay::start() { m_timer.start(qMax(0, qCeil(delay))); }

void ExecuteDelay::fire()
{
    auto fn = std::move(fnc2);
    fnc2 = nullptr;
    const QVariant arg = params;
    deleteLater(); // done once the function has run
    if (fn)
        fn(arg);
}
