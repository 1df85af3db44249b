/*
 * Holds a snapshot of a download queue, built in one constructor call and read through public
 * fields, with the status string telling the receiver which kind of report it is. Copying the
 * event copies the pointers in its map, not the transfers behind them.
 */
#pragma once

#include <QMap>
#include <QString>

class FileDownloader;

// Status report of a download queue to its facade.
class DownloaderEvent {
public:
    static inline const QString DOWNLOADER_STATUS_EVENT = QStringLiteral("DOWNLOADER_STATUS_EVENT");

    DownloaderEvent() = default;
    // Arguments are positional, so a caller that gives fileDownloadedName has to give all those
    // before it as well.
    explicit DownloaderEvent(const QString &type, const QString &status = {}, int filesToDownload = 0,
                             int filesAlreadyDownloaded = 0, qint64 totalBytesLoaded = 0,
                             qint64 totalBytesToDownload = 0, double speed = 0,
                             const QMap<QString, FileDownloader *> &filesDownloading = {},
                             const QString &fileDownloadedName = {}, bool bubbles = false, bool cancelable = false)
        : type(type), status(status), filesToDownload(filesToDownload), filesAlreadyDownloaded(filesAlreadyDownloaded),
          totalBytesLoaded(totalBytesLoaded), totalBytesToDownload(totalBytesToDownload), speed(speed),
          filesDownloading(filesDownloading), fileDownloadedName(fileDownloadedName), bubbles(bubbles),
          cancelable(cancelable)
    {
    }

    QString type;
    QString status; // one of DownloaderEventStatus
    int filesToDownload = 0;
    int filesAlreadyDownloaded = 0;
    // The byte counts are 64-bit, so a batch larger than 2 GB does not overflow them.
    qint64 totalBytesLoaded = 0;
    qint64 totalBytesToDownload = 0;
    double speed = 0;
    // The running transfers by temporary name; valid while the event is handled.
    QMap<QString, FileDownloader *> filesDownloading;
    QString fileDownloadedName;
    bool bubbles = false;
    bool cancelable = false;
};
