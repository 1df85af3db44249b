/*
 * Gives page elements a size, a one-time start, a placeholder drawing and a relay for presses.
 * Parent changes drive the life cycle through itemChange: gaining a parent leads to
 * creationComplete, losing it to removedFromParent. Presses are relayed only when switched on, and
 * travel as events with the point converted from scene to window coordinates.
 */
#include "components/PageComponent.h"

#include "com/share/events/ItemSelectEvent.h"
#include "com/ui/GraphicsBubbling.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

// A parent passed here is set while the base class is still being built, so itemChange of this
// class does not see it and creationComplete does not run from it.
PageComponent::PageComponent(QGraphicsItem *parent) : QGraphicsObject(parent) { installGraphicsBubbling(); }

PageComponent::~PageComponent() = default;

void PageComponent::setWidth(double w) { setSize(w, m_height); }

void PageComponent::setHeight(double h) { setSize(m_width, h); }

void PageComponent::setSize(double w, double h)
{
    const bool wc = w != m_width, hc = h != m_height;
    if (!wc && !hc)
        return;
    // The scene must hear of the change while boundingRect still gives the old size, or its index
    // goes stale.
    prepareGeometryChange();
    m_width = w;
    m_height = h;
    // Both values are stored before either signal, so a listener to the width already reads the
    // new height.
    if (wc)
        emit widthChanged();
    if (hc)
        emit heightChanged();
    sizeChanged();
}

void PageComponent::initialize()
{
    if (m_initialized)
        return;
    // Set before the call, so a parent change inside creationComplete cannot start it a second
    // time.
    m_initialized = true;
    creationComplete();
}

void PageComponent::setPlaceholder(const QString &kind)
{
    m_placeholderKind = kind;
    update();
}

void PageComponent::setRelaysPresses(bool on)
{
    m_relaysPresses = on;
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
}

void PageComponent::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (isPlaceholder())
        paintPlaceholder(painter, boundingRect());
}

void PageComponent::paintPlaceholder(QPainter *painter, const QRectF &rect) const
{
    if (rect.isEmpty())
        return;
    painter->save();
    painter->fillRect(rect, QColor(128, 128, 128, 40));
    QPen pen(QColor(90, 90, 90), 1, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = painter->font();
    // A quarter of the height, kept within 8 to 14: height 40 gives 10, 20 gives 8 and 100 gives
    // 14.
    f.setPixelSize(qBound(8, int(rect.height() / 4), 14));
    painter->setFont(f);
    painter->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, m_placeholderKind);
    painter->restore();
}

QVariant PageComponent::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemParentHasChanged) {
        // A move straight from one parent to another only reaches initialize, which returns early.
        // A component taken off and added again gets no second creationComplete.
        if (parentItem())
            initialize();
        else if (m_initialized)
            removedFromParent();
    }
    return QGraphicsObject::itemChange(change, value);
}

QPointF PageComponent::stagePoint(const QGraphicsItem *item, const QPointF &scenePos)
{
    if (!item || !item->scene() || item->scene()->views().isEmpty())
        return scenePos;
    QGraphicsView *view = item->scene()->views().constFirst();
    const QPoint inViewport = view->mapFromScene(scenePos);
    QWidget *viewport = view->viewport();
    return QPointF(viewport->mapTo(viewport->window(), inViewport));
}

void PageComponent::relayPress(QGraphicsObject *source, const QString &type, const QPointF &scenePos)
{
    if (!source)
        return;
    ItemSelectEvent event(type, stagePoint(source, scenePos), true);
    EventListeners::dispatch(source, event);
}

void PageComponent::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_relaysPresses) {
        event->ignore();
        return;
    }
    // Accepting the press makes this item the mouse grabber, so the release arrives here even when
    // the pointer has left it.
    event->accept();
    relayPress(this, ItemSelectEvent::ITEM_MOUSE_DOWN, event->scenePos());
}

void PageComponent::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_relaysPresses) {
        event->ignore();
        return;
    }
    relayPress(this, ItemSelectEvent::ITEM_MOUSE_UP, event->scenePos());
}
