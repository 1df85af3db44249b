/*
 * Serves pixmaps from two stores in one shared Store: files in a cache with a cost limit,
 * application pictures in hashes that grow until clear. Both lookups turn the logical size into
 * device pixels, build a key from it, and return the stored pixmap on a hit. On a miss they decode
 * or draw at that size, count the attempt even if it fails, and store only a readable result.
 */
#include "components/PictureCache.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcPictureCache, "components.PictureCache")

namespace {
struct Store {
    // Costs are counted in kilobytes, so this limit is 24 MB.
    QCache<QString, QPixmap> files{24 * 1024};
    QHash<QString, QPixmap> skins;
    QHash<QString, QSize> skinSizes;
    qint64 fileDecodes = 0;
    qint64 skinDraws = 0;
};

Store &store()
{
    static Store s;
    // The static initialiser registers the cleanup once, at the first use of the store.
    static const bool cleared = [] {
        // pixmaps go while the application that made them still stands
        qAddPostRoutine(&PictureCache::clear);
        return true;
    }();
    Q_UNUSED(cleared);
    return s;
}

// Rounds to whole pixels: 100 x 60 at a ratio of 1.5 gives 150 x 90.
QSize devicePixels(QSize size, qreal dpr) { return (QSizeF(size) * dpr).toSize(); }

// A 200 x 300 pixmap of 32 bits takes 240000 bytes and costs 234. Tiny ones cost 1, as free
// entries would escape the limit.
int kilobytesOf(const QPixmap &pm) { return qMax(1, int(qint64(pm.width()) * pm.height() * pm.depth() / 8 / 1024)); }
} // namespace

QPixmap PictureCache::file(const QString &path, QSize size, qreal dpr)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QSize pixels = devicePixels(size, dpr);
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(info.absoluteFilePath())
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(pixels.width())
                            .arg(pixels.height());
    Store &s = store();
    if (const QPixmap *hit = s.files.object(key))
        return *hit;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // An empty size leaves scaling off, and the picture comes in at its own size.
    if (!pixels.isEmpty())
        reader.setScaledSize(pixels);
    QImage image = reader.read();
    ++s.fileDecodes;
    if (image.isNull()) {
        qCWarning(lcPictureCache) << "picture not readable" << path << reader.errorString();
        return {};
    }
    QPixmap pm = QPixmap::fromImage(std::move(image));
    pm.setDevicePixelRatio(dpr);
    // The cache owns the new copy and deletes it at once if its cost alone exceeds the limit, so
    // the caller gets the local pixmap, which shares the same pixels.
    s.files.insert(key, new QPixmap(pm), kilobytesOf(pm));
    return pm;
}

QSize PictureCache::skinSize(const QString &source)
{
    Store &s = store();
    const auto it = s.skinSizes.constFind(source);
    if (it != s.skinSizes.cend())
        return *it;
    QSize size;
    if (source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        size = QSvgRenderer(source).defaultSize();
    else
        size = QImageReader(source).size();
    // The result is kept even when no size could be read, so such a source is not tried again
    // until clear.
    s.skinSizes.insert(source, size);
    return size;
}

QPixmap PictureCache::skin(const QString &source, QSize size, qreal dpr)
{
    if (source.isEmpty())
        return {};
    if (size.isEmpty())
        size = skinSize(source);
    if (size.isEmpty())
        return {};
    const QSize pixels = devicePixels(size, dpr);
    const QString key = QStringLiteral("%1|%2x%3").arg(source).arg(pixels.width()).arg(pixels.height());
    Store &s = store();
    const auto it = s.skins.constFind(key);
    if (it != s.skins.cend())
        return *it;
    QPixmap pm;
    if (source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(source);
        if (svg.isValid()) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, which would show wherever the SVG draws
            // nothing.
            image.fill(Qt::transparent);
            QPainter p(&image);
            svg.render(&p);
            // The painter must let go of the image before its data is moved into the pixmap.
            p.end();
            pm = QPixmap::fromImage(std::move(image));
        }
    } else {
        QImageReader reader(source);
        reader.setScaledSize(pixels);
        pm = QPixmap::fromImage(reader.read());
    }
    ++s.skinDraws;
    if (pm.isNull()) {
        qCWarning(lcPictureCache) << "picture not readable" << source;
        return {};
    }
    pm.setDevicePixelRatio(dpr);
    s.skins.insert(key, pm);
    return pm;
}

// Lowering the limit drops entries at once. A negative value counts as 0, and since an entry costs
// at least 1, no file picture is kept then.
void PictureCache::setFileCacheLimit(int kilobytes) { store().files.setMaxCost(qMax(0, kilobytes)); }
int PictureCache::fileCacheLimit() { return int(store().files.maxCost()); }
int PictureCache::fileCount() { return int(store().files.count()); }
int PictureCache::fileCacheKilobytes() { return int(store().files.totalCost()); }
qint64 PictureCache::fileDecodes() { return store().fileDecodes; }
qint64 PictureCache::skinDraws() { return store().skinDraws; }

void PictureCache::clear()
{
    Store &s = store();
    s.files.clear();
    s.skins.clear();
    s.skinSizes.clear();
    s.fileDecodes = 0;
    s.skinDraws = 0;
}
