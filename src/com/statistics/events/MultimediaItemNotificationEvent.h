#pragma once

#include "com/core/BubblingEvent.h"

#include <QVariantMap>

// One press of a page item on its way up to the page slot that records it.
// The record holds date, idContent, idPlaylist, pathContent, nombreCatalog,
// nombreItem and nombreStation; the page slot adds nombrePage and ordenPage.
class MultimediaItemNotificationEvent : public BubblingEvent {
public:
    static inline const QString NOTIFICATION_EVENT = QStringLiteral("NOTIFICATION_EVENT");

    explicit MultimediaItemNotificationEvent(const QString &type, const QVariantMap &statisticEvent = {},
                                             bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, statisticEvent, bubbles, cancelable), statisticEvent(statisticEvent)
    {
    }

    QVariantMap statisticEvent;
};
