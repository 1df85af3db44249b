/*
 * Sends mouse and wheel events to the native window that holds a widget, translating the widget's
 * coordinates into the window's. drag() and hold() are built from press(), move() and release().
 */
#include "support/PointerInput.h"

#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int stepMs = 10;
}

PointerInput::PointerInput(QWidget *area) : m_area(area) {}

// Null until the top-level widget has a native window, so it must have been shown or created
// before input is sent.
QWindow *PointerInput::window() const { return m_area->window()->windowHandle(); }

QPoint PointerInput::toWindow(QPoint at) const { return m_area->mapTo(m_area->window(), at); }

void PointerInput::press(QPoint at) { QTest::mousePress(window(), Qt::LeftButton, {}, toWindow(at)); }

void PointerInput::move(QPoint to, int delayMs)
{
    if (delayMs > 0)
        QTest::qWait(delayMs);
    QTest::mouseMove(window(), toWindow(to), delayMs);
}

void PointerInput::release(QPoint at, int delayMs)
{
    QTest::mouseRelease(window(), Qt::LeftButton, {}, toWindow(at), delayMs);
}

void PointerInput::drag(QPoint from, QPoint to, int ms, bool release)
{
    press(from);
    // For 100 ms this gives 10 steps of 10 ms; for 5 ms, one step of 5 ms.
    const int steps = std::max(1, ms / stepMs);
    const int delay = std::max(1, ms / steps);
    // Each point is computed from the start, not from the point before, so rounding does not add
    // up and the last move lands exactly on to.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps, delay);
    if (release)
        this->release(to);
}

void PointerInput::hold(QPoint at, int ms, bool release)
{
    press(at);
    QTest::qWait(ms);
    if (release)
        this->release(at, ms);
}

void PointerInput::wheel(QPoint at, QPoint angleDelta)
{
    QWindow *w = window();
    const QPointF local = toWindow(at);
    QWheelEvent event(local, w->mapToGlobal(local), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}
