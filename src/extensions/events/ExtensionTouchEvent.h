#pragma once

#include "com/core/BubblingEvent.h"

// A touch reported by a native overlay: bubbling, not cancelable, never the
// primary touch point; localX and localY as the overlay reported them.
class ExtensionTouchEvent : public BubblingEvent {
public:
    static inline const QString TOUCH_BEGIN = QStringLiteral("touchBegin");
    static inline const QString TOUCH_MOVE = QStringLiteral("touchMove");
    static inline const QString TOUCH_END = QStringLiteral("touchEnd");

    ExtensionTouchEvent(const QString &type, int touchPointID, double localX, double localY)
        : BubblingEvent(type, {}, true, false), touchPointID(touchPointID), localX(localX), localY(localY)
    {
    }

    int touchPointID;
    double localX;
    double localY;
    bool isPrimaryTouchPoint = false;
};
