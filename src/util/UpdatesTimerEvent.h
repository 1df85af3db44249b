#pragma once

#include "com/core/BubblingEvent.h"

// The station's index signature as the server reported it at a tick of the
// update checker; sent on the application-wide bus.
class UpdatesTimerEvent : public BubblingEvent {
public:
    static inline const QString UPDATES_TIMER_EVENT = QStringLiteral("UPDATES_TIMER_EVENT");

    UpdatesTimerEvent(const QString &type, const QString &firmaServicio, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, firmaServicio, bubbles, cancelable), firmaServicio(firmaServicio)
    {
    }

    QString firmaServicio;
};
