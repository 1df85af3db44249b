/*
 * A small value object that names a transfer and tells by its type what happened to it: progress,
 * completion, preview, error or a missing resource. It carries no byte counts and no pointer to
 * the transfer, so a receiver has to look up the rest by fileName.
 */
#pragma once

#include <QString>

// What one transfer reports, with its temporary name (or, when the content
// sync passes an arrival on, the final name).
class FileDownloaderEvent {
public:
    static inline const QString FILE_DOWNLOAD_PROGRESS_EVENT = QStringLiteral("FILE_DOWNLOAD_PROGRESS_EVENT");
    static inline const QString FILE_DOWNLOAD_COMPLETE_EVENT = QStringLiteral("FILE_DOWNLOAD_COMPLETE_EVENT");
    static inline const QString FILE_DOWNLOAD_PREVIEW_EVENT = QStringLiteral("FILE_DOWNLOAD_PREVIEW_EVENT");
    static inline const QString FILE_DOWNLOAD_ERROR_EVENT = QStringLiteral("FILE_DOWNLOAD_ERROR_EVENT");
    static inline const QString FILE_DOWNLOAD_RESOURCE_NOT_FOUND = QStringLiteral("FILE_DOWNLOAD_RESOURCE_NOT_FOUND");

    // Leaves type empty, which matches none of the constants above.
    FileDownloaderEvent() = default;
    explicit FileDownloaderEvent(const QString &type, const QString &fileName = {}, bool bubbles = false,
                                 bool cancelable = false)
        : type(type), fileName(fileName), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    QString fileName;
    bool bubbles = false;
    bool cancelable = false;
};
