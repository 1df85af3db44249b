#pragma once

#include "com/core/BubblingEvent.h"
#include "com/statistics/StatisticsRecord.h"

// One press of a page item on its way up to the page slot that records it.
// The item fills the record; the page slot adds nombrePage and ordenPage.
class MultimediaItemNotificationEvent : public BubblingEvent {
public:
    static inline const QString NOTIFICATION_EVENT = QStringLiteral("NOTIFICATION_EVENT");

    explicit MultimediaItemNotificationEvent(const QString &type, const StatisticsRecord &statisticEvent = {},
                                             bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, {}, bubbles, cancelable), statisticEvent(statisticEvent)
    {
    }

    StatisticsRecord statisticEvent;
};
