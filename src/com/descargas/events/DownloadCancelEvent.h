#pragma once

#include <QString>

// A progress popup's cancel request.
class DownloadCancelEvent {
public:
    static inline const QString DOWNLOAD_CANCEL_REQUEST = QStringLiteral("DOWNLOAD_CANCEL_REQUEST");

    DownloadCancelEvent() = default;
    explicit DownloadCancelEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : type(type), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    bool bubbles = false;
    bool cancelable = false;
};
