#pragma once

#include "components/PageComponent.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>

class QPropertyAnimation;

// The pointer's recent moves (time stamp, x) during a press, for the speed
// of its release; measured over the last 80 ms.
class PointerSpeed {
public:
    void press(quint64 time, double x) { m_samples = {{time, x}}; }
    void move(quint64 time, double x);
    // in pixels per ms; negative to the left
    double release(quint64 time, double x);

private:
    QList<QPair<quint64, double>> m_samples;
};

// A horizontal touch scroller over one content group: its content is
// clipped to the scroller's bounds and moved by horizontalScrollPosition.
// A drag scrolls (while horizontal scrolling is on) and, when it ends, snaps
// to the nearest multiple of the scroller's width, or, when it ends in a
// flick, to the next one in the flick's direction. A press and release that
// did not drag is a tap.
class HorizontalScroller : public PageComponent {
    Q_OBJECT
    Q_PROPERTY(double horizontalScrollPosition READ horizontalScrollPosition WRITE setHorizontalScrollPosition NOTIFY
                   horizontalScrollPositionChanged)
public:
    explicit HorizontalScroller(QGraphicsItem *parent = nullptr);

    // the group that holds what is scrolled
    PageComponent *content() const { return m_content; }

    double horizontalScrollPosition() const { return m_position; }
    // Any value, also one beyond the content; a drag keeps within it.
    void setHorizontalScrollPosition(double position);
    // The largest position a drag reaches: the content's width less the scroller's.
    double maxScrollPosition() const;

    bool horizontalScrollEnabled() const { return m_enabled; }
    void setHorizontalScrollEnabled(bool on);

    // Pointer moves shorter than this are no drag.
    static constexpr double dragThreshold = 6;
    // Duration of the snap after a drag, in ms.
    int snapDuration = 150;
    // A release at this speed or faster (pixels per ms) is a flick.
    static constexpr double flickSpeed = 0.3;

signals:
    void horizontalScrollPositionChanged(double position);
    void pressed(const QPointF &scenePos);
    void released(const QPointF &scenePos);
    void tapped(const QPointF &scenePos);
    // the press ended without a release (the grab was taken away)
    void pressLost();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    bool sceneEvent(QEvent *event) override;

private:
    // to the nearest step, or one step on from the press in direction (-1, 1)
    void snap(int direction = 0);

    PageComponent *m_content;
    QPointer<QPropertyAnimation> m_snap;
    double m_position = 0;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressScene;
    double m_pressPosition = 0;
    PointerSpeed m_speed; // in scene x
};
