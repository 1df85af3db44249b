#pragma once

#include <QString>

// The auto-login progress popup's retry request.
class DownloadEvent {
public:
    static inline const QString DOWNLOAD_RETRY_REQUEST = QStringLiteral("DOWNLOAD_RETRY_REQUEST");

    DownloadEvent() = default;
    explicit DownloadEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : type(type), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    bool bubbles = false;
    bool cancelable = false;
};
