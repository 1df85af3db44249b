#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Pictures decoded once, at the size they are shown, and shared by every
// widget that shows them.
// - Files (catalog covers): read with the reader scaling to the shown size,
//   kept in a cache bounded by bytes, keyed by file (path, size on disk and
//   time of change, so a replaced file is read again) and shown size.
// - Pictures of the application (SVG skin pictures, icons): drawn once per
//   size and kept for the life of the program; there are few of them.
// Sizes are in logical pixels; the pixmaps carry the device pixel ratio.
class PictureCache {
public:
    // The file at size; a null pixmap when the file is missing or unreadable
    // (not remembered, so a file that arrives later is read then).
    static QPixmap file(const QString &path, QSize size, qreal dpr = 1);
    // An application picture at size; an empty size draws it at its own size.
    static QPixmap skin(const QString &source, QSize size = {}, qreal dpr = 1);
    // The logical size an application picture has of itself.
    static QSize skinSize(const QString &source);

    // The cap of the file cache, in kilobytes (default 24 MB).
    static void setFileCacheLimit(int kilobytes);
    static int fileCacheLimit();
    // What the file cache holds, and how many decodes it has made in all.
    static int fileCount();
    static int fileCacheKilobytes();
    static qint64 fileDecodes();
    static qint64 skinDraws();
    static void clear();
};
