#include "components/HorizontalScroller.h"

#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

HorizontalScroller::HorizontalScroller(QGraphicsItem *parent) : PageComponent(parent), m_content(new PageComponent(this))
{
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_content->setAcceptedMouseButtons(Qt::NoButton);
}

void HorizontalScroller::setHorizontalScrollPosition(double position)
{
    if (position == m_position)
        return;
    m_position = position;
    m_content->setX(-position);
    emit horizontalScrollPositionChanged(position);
}

double HorizontalScroller::maxScrollPosition() const
{
    return std::max(0.0, m_content->childrenBoundingRect().right() - width());
}

void HorizontalScroller::setHorizontalScrollEnabled(bool on)
{
    m_enabled = on;
    if (!on && m_snap)
        m_snap->stop();
}

void HorizontalScroller::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (m_snap)
        m_snap->stop();
    m_pressed = true;
    m_dragging = false;
    m_pressScene = event->scenePos();
    m_pressPosition = m_position;
    emit pressed(event->scenePos());
}

void HorizontalScroller::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed)
        return;
    const double dx = event->scenePos().x() - m_pressScene.x();
    if (!m_dragging && std::abs(dx) < dragThreshold)
        return;
    m_dragging = true;
    if (m_enabled)
        setHorizontalScrollPosition(std::clamp(m_pressPosition - dx, 0.0, maxScrollPosition()));
}

void HorizontalScroller::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    emit released(event->scenePos());
    if (!m_dragging)
        emit tapped(event->scenePos());
    else if (m_enabled)
        snap();
    m_dragging = false;
}

bool HorizontalScroller::sceneEvent(QEvent *event)
{
    // the press was taken away (the item left the scene, a popup took the mouse)
    if (event->type() == QEvent::UngrabMouse && m_pressed) {
        if (m_dragging && m_enabled)
            snap();
        m_pressed = m_dragging = false;
        emit pressLost();
    }
    return PageComponent::sceneEvent(event);
}

void HorizontalScroller::snap()
{
    if (width() <= 0)
        return;
    const double target = std::clamp(std::round(m_position / width()) * width(), 0.0, maxScrollPosition());
    if (target == m_position)
        return;
    if (!m_snap) {
        m_snap = new QPropertyAnimation(this, "horizontalScrollPosition", this);
        m_snap->setEasingCurve(QEasingCurve::OutCubic);
    }
    m_snap->stop();
    m_snap->setDuration(snapDuration);
    m_snap->setStartValue(m_position);
    m_snap->setEndValue(target);
    m_snap->start();
}
