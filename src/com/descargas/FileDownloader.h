#pragma once

#include "com/descargas/events/FileDownloaderEvent.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP transfer into one temporary file, resumed from the bytes that file
// holds already. Used for one attempt only.
class FileDownloader : public QObject {
    Q_OBJECT
public:
    FileDownloader(const QString &fileURL, const QString &fileName, const QString &tempFolder, qint64 fileSize,
                   QNetworkAccessManager *network, QObject *parent = nullptr);
    ~FileDownloader() override;

    QString fileURL() const { return m_fileURL; }
    QString fileName() const { return m_fileName; } // the temporary name
    qint64 fileSize() const { return m_fileSize; }  // the estimate
    QString filePath() const { return m_filePath; } // the temporary file, empty when the name is unsafe
    // The request headers, made at construction: one "range" header.
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }

    // Bytes of the current transfer (0 while unknown) and bytes received of it.
    qint64 total = 0;
    qint64 bytes = 0;
    bool totalKnown() const { return m_totalKnown; }
    qint64 initialPosition = 0;

    void downloadFile();
    void stopDownload();

signals:
    void fileEvent(const FileDownloaderEvent &event);

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    bool writeAvailable();
    void rangeNotSatisfiable();
    void fail(const QString &why);
    void dispatch(const QString &type);

    QString m_fileURL;
    QString m_fileName;
    QString m_filePath;
    qint64 m_fileSize = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    bool m_headersSeen = false;
    bool m_totalKnown = false;
    qint64 m_declaredLength = -1;
};
