#pragma once

#include "com/core/BubblingEvent.h"

#include <QPointF>

// A press on a page view, or its release, with the stage point of that
// moment; senders dispatch it bubbling on the pressed view itself.
class ItemSelectEvent : public BubblingEvent {
public:
    static inline const QString ITEM_MOUSE_DOWN = QStringLiteral("ITEM_MOUSE_DOWN");
    static inline const QString ITEM_MOUSE_UP = QStringLiteral("ITEM_MOUSE_UP");

    explicit ItemSelectEvent(const QString &type, const QPointF &touchPoint, bool bubbles = false,
                             bool cancelable = false)
        : BubblingEvent(type, touchPoint, bubbles, cancelable), touchPoint(touchPoint)
    {
    }

    QPointF touchPoint;
};
