#pragma once

#include "com/descargas/FileDownloader.h"
#include "com/descargas/IDownloader.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>

class FileDownloaderEvent;
class HttpConnectionPool;

// The queue of one download batch: one transfer at a time into a temporary
// file under "temp", then a move into place under the final name. A failed
// transfer is tried again after retryInterval; a 404 skips the file. A file's
// transfer object exists only while it runs: a waiting or finished file is
// its address and figures, so a batch of thousands of files stays small.
class DownloadManager : public IDownloader {
    Q_OBJECT
public:
    static constexpr int MAX_SIMULTANEOUS_DOWNLOADS = 1;
    static inline const QString TEMP_FOLDER = QStringLiteral("temp");
    static inline const QString TEMP_SUFFIX = QStringLiteral(".tmp");

    explicit DownloadManager(const QString &filesLocation, QObject *parent = nullptr);
    ~DownloadManager() override;

    void downloadFiles(const QMap<QString, FileToDownloadDefinition> &files) override;
    void cancelDownloadOfFiles() override;

    // True when every file queued in the batch has completed; otherwise starts
    // the batch again and answers false.
    bool checkAllDownloadsCompleted();
    bool checkNextFileToDownload();
    void addFileToDownloadQueue(const QString &path, const QString &filename, qint64 size, bool start);

    QString filesLocation() const { return m_filesLocation; }
    QString filesTempLocation() const { return m_filesTempLocation; }

    int retryInterval() const { return m_retryInterval; }
    void setRetryInterval(int ms) { m_retryInterval = ms; }
    int moveRetryInterval() const { return m_moveRetryInterval; }
    void setMoveRetryInterval(int ms) { m_moveRetryInterval = ms; }
    int stallTimeout() const { return m_stallTimeout; }
    void setStallTimeout(int ms) { m_stallTimeout = ms; }
    int speedInterval() const { return m_speedTimer.interval(); }
    void setSpeedInterval(int ms) { m_speedTimer.setInterval(ms); }

    int numberOfFilesToDownload() const { return m_numberOfFilesToDownload; }
    int numberOfFilesAlreadyDownloaded() const { return m_numberOfFilesAlreadyDownloaded; }
    qint64 filesTotalBytes() const { return m_filesTotalBytes; }
    qint64 filesBytesLoaded() const { return m_filesBytesLoaded; }
    double speed() const { return m_speed; }
    // Retries and moves still to come, and whether the speed timer runs.
    int pendingTimers() const { return int(m_downloadRetries.size() + m_moves.size()); }
    bool speedTimerActive() const { return m_speedTimer.isActive(); }

    HttpConnectionPool *connections() const { return m_connections; }

private:
    void onFileEvent(FileDownloader *file, const FileDownloaderEvent &event);
    void onPreview(FileDownloader *file);
    void onProgress();
    void onComplete(FileDownloader *file);
    void onError(FileDownloader *file);
    void onNotFound(FileDownloader *file);
    void scheduleMove(const QString &tempName, int delay, const FileDownloader::ValidatorState &validator);
    void moveIntoPlace(const QString &tempName, FileDownloader::ValidatorState validator);
    void endOfBatchCheck();
    void dispatchStatus(const QString &status, const QString &fileDownloadedName = {});
    void release(FileDownloader *file);
    void stopAll();
    void onSpeedTick();
    static QString finalNameOf(const QString &tempName);

    QString m_filesLocation;
    QString m_filesTempLocation;
    HttpConnectionPool *m_connections = nullptr;

    struct Waiting {
        QString url;
        qint64 estimate = 0;
    };
    struct Finished {
        qint64 bytes = 0;
        qint64 total = 0;
    };
    // by temporary name
    QMap<QString, Waiting> m_filesReadyToDownloadQueue;
    QMap<QString, FileDownloader *> m_filesDownloadingQueue;
    QHash<QString, Finished> m_filesAlreadyDownloadedQueue;
    qint64 m_readyEstimate = 0; // estimates of the waiting files
    qint64 m_finishedBytes = 0; // bytes and totals of the finished files
    qint64 m_finishedTotal = 0;
    QSet<QString> m_filesToCheck; // temporary names
    QMap<QString, FileToDownloadDefinition> m_filesToDownloadBKP;

    int m_numberOfFilesToDownload = 0;
    int m_numberOfFilesAlreadyDownloaded = 0;
    qint64 m_filesTotalBytes = 0;
    qint64 m_filesBytesLoaded = 0;
    qint64 m_filesBytesLoadedLast = 0;
    double m_speed = 0;

    QTimer m_speedTimer;
    QList<QTimer *> m_downloadRetries;
    QList<QTimer *> m_moves;
    int m_retryInterval = 5000;
    int m_moveRetryInterval = 1000;
    int m_stallTimeout = FileDownloader::DEFAULT_STALL_TIMEOUT_MS;
    // Counts batches; a deferred step of an older batch does nothing.
    quint64 m_generation = 0;
};
