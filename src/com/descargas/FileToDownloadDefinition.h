#pragma once

#include <QString>

// One file of a download batch.
struct FileToDownloadDefinition {
    // Used until the real length is known.
    static constexpr qint64 DEFAULT_SIZE = 3000000;

    FileToDownloadDefinition() = default;
    FileToDownloadDefinition(const QString &filename, const QString &path, qint64 size)
        : filename(filename), path(path), size(size > 0 ? size : DEFAULT_SIZE)
    {
    }

    QString filename; // final name in the downloads folder
    QString path;     // absolute address
    qint64 size = DEFAULT_SIZE;
};
