#pragma once

#include <QPoint>

class QWidget;
class QWindow;

// Pointer input as the windowing system hands it to a window: presses, timed
// moves and releases, and wheel turns, delivered through the window of area
// at points given in area's own coordinates. Moves are paced in real time
// and carry matching time stamps, so that what measures a drag's speed sees
// the drag as a user makes it.
class PointerInput {
public:
    explicit PointerInput(QWidget *area);

    void press(QPoint at);
    // one move, delayMs after the event before it
    void move(QPoint to, int delayMs = 10);
    void release(QPoint at, int delayMs = 1);

    // Presses at from and moves to to in even steps over ms milliseconds;
    // releases there unless release is false.
    void drag(QPoint from, QPoint to, int ms, bool release = true);
    // Presses at at and keeps the button down for ms milliseconds, with the
    // events of that time processed; releases afterwards unless release is false.
    void hold(QPoint at, int ms, bool release = true);
    // A turn of the wheel at at: angleDelta in eighths of a degree (120 a notch).
    void wheel(QPoint at, QPoint angleDelta);

    QWindow *window() const;
    QPoint toWindow(QPoint at) const;

private:
    QWidget *m_area;
};
