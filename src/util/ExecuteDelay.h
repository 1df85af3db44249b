#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <functional>

// Runs a function once after a delay. The object is a child of its owner:
// when the owner is destroyed first, the call is dropped.
class ExecuteDelay : public QObject {
    Q_OBJECT
public:
    explicit ExecuteDelay(QObject *owner);

    double delay = 300;
    // when valid, the single argument of the delayed function
    QVariant params;

    void executeDelay(std::function<void()> fn, double delayMs = 300);
    void executeDelay(std::function<void(const QVariant &)> fn, double delayMs = 300);
    // Calls first at once, second after `delay`.
    void execute(std::function<void(const QVariant &)> first, std::function<void(const QVariant &)> second);

    bool isPending() const { return m_timer.isActive(); }

private:
    void start();
    void fire();

    std::function<void(const QVariant &)> fnc2;
    QTimer m_timer;
};
