#pragma once

#include "com/core/BubblingEvent.h"

// The auto-login progress popup's retry request; dispatched bubbling.
class DownloadEvent : public BubblingEvent {
public:
    static inline const QString DOWNLOAD_RETRY_REQUEST = QStringLiteral("DOWNLOAD_RETRY_REQUEST");

    explicit DownloadEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, {}, bubbles, cancelable)
    {
    }
};
