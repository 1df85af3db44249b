#include "com/ui/GraphicsBubbling.h"

#include "com/core/BubblingEvent.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>

void installGraphicsBubbling()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    EventListeners::setGraphicsParentResolver([](QObject *element) -> QObject * {
        auto *item = qobject_cast<QGraphicsObject *>(element);
        if (!item)
            return element;
        // items that are not objects hold no listeners: skip them
        for (QGraphicsItem *up = item->parentItem(); up; up = up->parentItem())
            if (QGraphicsObject *object = up->toGraphicsObject())
                return object;
        // a top-level item owned by another graphics object (a popup frame
        // owned by its link) hands its requests to that owner
        if (auto *owner = qobject_cast<QGraphicsObject *>(item->parent()))
            return owner;
        if (item->scene() && !item->scene()->views().isEmpty())
            return item->scene()->views().constFirst();
        return nullptr;
    });
}
