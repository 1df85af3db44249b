/*
 * Turns left-button drags into one scroll position, shown by shifting the content item the
 * opposite way. A press records where the pointer and the position stood, moves are measured from
 * that record, and a release is either a tap or, while scrolling is on, hands its speed to the
 * snap. The snap animates the same position property, so drags and animation both go through the
 * one setter that moves the content and emits the change.
 */
#include "components/HorizontalScroller.h"

#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

namespace {
// the speed of a release is measured over this last stretch, in ms
constexpr quint64 speedWindow = 80;
} // namespace

HorizontalScroller::HorizontalScroller(QGraphicsItem *parent)
    : PageComponent(parent), m_content(new PageComponent(this))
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
    // Content reaching to 1000 in a scroller 300 wide gives 700. Narrower content gives 0, which
    // keeps the upper bound of the clamps from falling below their lower one.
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
    // The snap has to stop before m_position is copied, or the animation would go on moving the
    // content under the pointer.
    if (m_snap)
        m_snap->stop();
    m_pressed = true;
    m_dragging = false;
    m_pressScene = event->scenePos();
    m_pressPosition = m_position;
    m_speed.press(event->timestamp(), event->scenePos().x());
    emit pressed(event->scenePos());
}

void HorizontalScroller::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed)
        return;
    const double dx = event->scenePos().x() - m_pressScene.x();
    m_speed.move(event->timestamp(), event->scenePos().x());
    // Once a press has become a drag, coming back near its start does not make it a tap again.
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
    if (!m_dragging) {
        emit tapped(event->scenePos());
    } else if (m_enabled) {
        const double speed = m_speed.release(event->timestamp(), event->scenePos().x());
        // a pointer flicked to the left brings the next step
        snap(std::abs(speed) >= flickSpeed ? (speed < 0 ? 1 : -1) : 0);
    }
    m_dragging = false;
}

bool HorizontalScroller::sceneEvent(QEvent *event)
{
    // the press was taken away (the item left the scene, a popup took the mouse)
    if (event->type() == QEvent::UngrabMouse && m_pressed) {
        // An ordinary release has already cleared m_pressed, so the ungrab that follows it does
        // nothing here.
        if (m_dragging && m_enabled)
            snap();
        m_pressed = m_dragging = false;
        emit pressLost();
    }
    return PageComponent::sceneEvent(event);
}

void PointerSpeed::move(quint64 time, double x)
{
    m_samples.append({time, x});
    while (m_samples.size() > 2 && m_samples.last().first - m_samples.first().first > speedWindow)
        m_samples.removeFirst();
}

double PointerSpeed::release(quint64 time, double x)
{
    m_samples.append({time, x});
    if (m_samples.size() < 2)
        return 0;
    const quint64 end = m_samples.last().first;
    // The oldest sample inside the window is the starting point. With moves at 0 and 10 ms and a
    // release at 200 ms only the release itself qualifies, so a pointer held still before letting
    // go has speed 0.
    for (const auto &[at, from] : m_samples)
        if (end - at <= speedWindow)
            return end > at ? (m_samples.last().second - from) / double(end - at) : 0;
    return 0;
}

void HorizontalScroller::snap(int direction)
{
    if (width() <= 0)
        return;
    // A flick counts from the press: with a width of 300, pressed at 300 and dragged to 480, a
    // left flick gives 1 + 1 = step 2, or 600. Counting from the end of the drag would give 2 + 1
    // = 3 and skip a step.
    const double step = direction ? std::round(m_pressPosition / width()) + direction
                                  : std::round(m_position / width());
    const double target = std::clamp(step * width(), 0.0, maxScrollPosition());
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
