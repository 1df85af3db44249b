#pragma once

#include <QString>
#include <QVariantMap>

// One press of a page item on its way up to the page slot that records it.
// The record holds date, idContent, idPlaylist, pathContent, nombreCatalog,
// nombreItem and nombreStation; the page slot adds nombrePage and ordenPage.
class MultimediaItemNotificationEvent {
public:
    static inline const QString NOTIFICATION_EVENT = QStringLiteral("NOTIFICATION_EVENT");

    explicit MultimediaItemNotificationEvent(const QString &type, const QVariantMap &statisticEvent = {},
                                             bool bubbles = false, bool cancelable = false)
        : m_type(type), m_bubbles(bubbles), m_cancelable(cancelable), statisticEvent(statisticEvent)
    {
    }

    QString type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

private:
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;

public:
    QVariantMap statisticEvent;
};
