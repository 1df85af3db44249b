#pragma once

#include <QString>

// Progress of the current transfer, as the downloader reports it to its owner.
class DownloadProgressEvent {
public:
    static inline const QString DOWNLOAD_PROGRESS = QStringLiteral("DOWNLOAD_PROGRESS");
    static inline const QString DOWNLOAD_ALL_OK = QStringLiteral("DOWNLOAD_ALL_OK");

    DownloadProgressEvent() = default;
    explicit DownloadProgressEvent(const QString &type, double value = 0, double total = 0, double percent = 0,
                                   double totalFiles = 0, double filesDownloaded = 0, bool bubbles = false,
                                   bool cancelable = false)
        : type(type), value(value), total(total), percent(percent), totalFiles(totalFiles),
          filesDownloaded(filesDownloaded), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    double value = 0;   // megabytes of the current transfer still to come
    double total = 0;   // megabytes of the current transfer
    double percent = 0; // percent of the current transfer received
    double totalFiles = 0;
    double filesDownloaded = 0;
    bool bubbles = false;
    bool cancelable = false;
};
