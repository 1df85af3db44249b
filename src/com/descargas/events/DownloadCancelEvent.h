#pragma once

#include "com/core/BubblingEvent.h"

// A progress popup's cancel request; the popups dispatch it bubbling.
class DownloadCancelEvent : public BubblingEvent {
public:
    static inline const QString DOWNLOAD_CANCEL_REQUEST = QStringLiteral("DOWNLOAD_CANCEL_REQUEST");

    explicit DownloadCancelEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, {}, bubbles, cancelable)
    {
    }
};
