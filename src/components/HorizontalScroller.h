#pragma once

#include "components/PageComponent.h"

#include <QPointF>
#include <QPointer>

class QPropertyAnimation;

// A horizontal touch scroller over one content group: its content is
// clipped to the scroller's bounds and moved by horizontalScrollPosition.
// A drag scrolls (while horizontal scrolling is on) and, when it ends, snaps
// to the nearest multiple of the scroller's width. A press and release that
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
    void snap();

    PageComponent *m_content;
    QPointer<QPropertyAnimation> m_snap;
    double m_position = 0;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressScene;
    double m_pressPosition = 0;
};
