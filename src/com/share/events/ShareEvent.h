#pragma once

#include "com/Constants.h"
#include "com/core/BubblingEvent.h"

#include <QString>

// The share mode chosen in the share chooser; receivers read only type.
struct ShareMode {
    QString label;
    QString type;

    static ShareMode singleItem() { return {QStringLiteral("Single Item"), Constants::SINGLE__ITEM}; }
    static ShareMode pageScreenShoot() { return {QStringLiteral("Page ScreenShoot"), Constants::PAGE__SCREENSHOOT}; }
};

// The share chooser's request: its type names the channel, shareMode is the
// mode chosen when the request was made.
class ShareEvent : public BubblingEvent {
public:
    static inline const QString FACEBOOK_EVENT = QStringLiteral("FACEBOOK_EVENT");
    static inline const QString TWITTER_EVENT = QStringLiteral("TWITTER_EVENT");
    static inline const QString MAIL_EVENT = QStringLiteral("MAIL_EVENT");
    static inline const QString COPY_EVENT = QStringLiteral("COPY_EVENT");
    static inline const QString CANCEL_EVENT = QStringLiteral("CANCEL_EVENT");
    static inline const QString ANDROID_SHARE = QStringLiteral("ANDROID_SHARE");

    ShareEvent(const QString &type, const ShareMode &shareMode, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, shareMode.type, bubbles, cancelable), shareMode(shareMode)
    {
    }

    ShareMode shareMode;
};
