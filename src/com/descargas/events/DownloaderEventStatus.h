/*
 * Holds the status strings as shared constants, so that sender and receiver of a DownloaderEvent
 * compare the same values; as inline statics they have one definition across the whole program.
 */
#pragma once

#include <QString>

// The statuses a DownloaderEvent carries.
class DownloaderEventStatus {
public:
    static inline const QString DOWNLOADER_DOWNLOADING = QStringLiteral("DOWNLOADER_DOWNLOADING");
    static inline const QString DOWNLOADER_PREVIEWING = QStringLiteral("DOWNLOADER_PREVIEWING");
    static inline const QString DOWNLOADER_CANCELED = QStringLiteral("DOWNLOADER_CANCELED");
    static inline const QString DOWNLOADER_FILE_DOWNLOADED = QStringLiteral("DOWNLOADER_FILE_DOWNLOADED");
    static inline const QString DOWNLOADER_ALL_DOWNLOADED = QStringLiteral("DOWNLOADER_ALL_DOWNLOADED");
};
