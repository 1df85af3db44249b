#pragma once

#include "com/descargas/FileToDownloadDefinition.h"
#include "com/descargas/events/DownloaderEvent.h"

#include <QMap>
#include <QObject>
#include <QString>

// A download queue: takes one batch of files at a time and reports its status.
class IDownloader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDownloader() override = default;

    // Map from final name to definition.
    virtual void downloadFiles(const QMap<QString, FileToDownloadDefinition> &files) = 0;
    virtual void cancelDownloadOfFiles() = 0;

signals:
    void statusEvent(const DownloaderEvent &event);
};
