#pragma once

#include "com/descargas/events/DownloadProgressEvent.h"
#include "com/descargas/events/ResourceUpdatedEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class DownloadManager;
class DownloaderEvent;

// One entry of a download list: the FILENAME and PATHCONTENT attributes of
// the entry's ROW element.
struct DownloadItem {
    QString filename;    // final name in the downloads folder
    QString pathContent; // path below the content base address
};

// What the task objects use to fetch the files of one batch: reports each
// file in place ("resourceUpdated"), the progress of the current transfer
// ("DOWNLOAD_PROGRESS") and the end of the batch ("DOWNLOAD_ALL_OK"), and
// never a failure.
class Downloader : public QObject {
    Q_OBJECT
public:
    // endPoint: the server record's endPoint; its servlet name is dropped to
    // give the base address of the content files.
    Downloader(const QString &downloadsFolder, const QString &endPoint, QObject *parent = nullptr);
    ~Downloader() override;

    // Connect before calling: files already in place, and even the end of
    // the batch, are reported before start returns.
    void start(const QList<DownloadItem> &items);
    void cancelarDescargasPendientes();
    // Cancels and lets go of the queue; the object is not used again.
    void dispose();

    QString endPoint() const { return m_endPoint; }

    // The file-name rule of FILENAME: a safe relative path whose temporary
    // file can be named too.
    static bool acceptsFileName(const QString &fileName, QString *why = nullptr);
    // The address of a content file: PATHCONTENT percent-decoded and set as
    // a path below base, so that it never changes scheme, host or port nor
    // climbs above base's folder; nothing when it would.
    static std::optional<QUrl> contentUrl(const QUrl &base, const QString &pathContent, QString *why = nullptr);
    static bool acceptsContentPath(const QString &pathContent, QString *why = nullptr);
    DownloadManager *downloadHelper() const { return m_downloadHelper; }

signals:
    void resourceUpdated(const ResourceUpdatedEvent &event);
    void downloadProgress(const DownloadProgressEvent &event);
    void downloadAllOk();

private:
    void onStatus(const DownloaderEvent &event);

    QPointer<DownloadManager> m_downloadHelper;
    QString m_endPoint;
    QUrl m_base;
};
