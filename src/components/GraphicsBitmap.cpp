#include "components/GraphicsBitmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

namespace {

// Read and put in the form the raster engine draws without converting it.
QImage decodePicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = std::move(image).convertToFormat(format);
    return image;
}

// Takes a picture's hold of its pixels; the last hold goes into bin, so that
// the pixels can be freed elsewhere.
void setAside(QPixmap &picture, QList<QImage> &bin)
{
    if (picture.isDetached())
        bin << picture.toImage(); // a raster pixmap shares its pixels with it
    picture = QPixmap();
}

} // namespace

// The pictures asked for ahead, decoded on a small pool of its own and
// handed back on the event thread, and the bitmaps that show pictures of the
// scope held only while wanted. It lives as long as the application.
class PictureDecoder : public QObject {
public:
    struct Entry {
        QPixmap picture;
        bool ready = false;
    };

    static PictureDecoder *instance(bool create)
    {
        static QPointer<PictureDecoder> decoder;
        if (!decoder && create && QCoreApplication::instance())
            decoder = new PictureDecoder(QCoreApplication::instance());
        return decoder;
    }

    explicit PictureDecoder(QObject *parent) : QObject(parent)
    {
        // two decodes at once keep the neighbours coming without taking the machine
        m_pool.setMaxThreadCount(2);
    }
    ~PictureDecoder() override
    {
        m_pool.clear();
        m_pool.waitForDone();
    }

    void setScope(const QStringList &paths)
    {
        m_scope = QSet<QString>(paths.cbegin(), paths.cend());
        m_scope.remove(QString());
        if (m_scope.isEmpty())
            m_holders.clear();
    }
    bool inScope(const QString &path) const { return m_scope.contains(path); }

    void request(const QStringList &paths)
    {
        QSet<QString> wanted(paths.cbegin(), paths.cend());
        wanted.remove(QString());
        QList<QImage> released;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (!wanted.contains(it.key())) {
                letGo(it.key());
                setAside(it->picture, released);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        if (!released.isEmpty())
            // a page's picture is freed by unmapping its pages, which takes a
            // good part of a turn: off the event thread, before the decodes
            m_pool.start([released = std::move(released)]() mutable { released.clear(); }, 1);
        for (const QString &path : std::as_const(wanted)) {
            if (m_entries.contains(path))
                continue;
            m_entries.insert(path, Entry());
            m_pool.start([this, path] {
                QImage image = decodePicture(path);
                QMetaObject::invokeMethod(
                    this, [this, path, image = std::move(image)]() mutable { deliver(path, std::move(image)); },
                    Qt::QueuedConnection);
            });
        }
    }

    Entry *find(const QString &path)
    {
        auto it = m_entries.find(path);
        return it == m_entries.end() ? nullptr : &*it;
    }

    // The bitmap shows that path now: it hears of its picture from here.
    void hold(GraphicsBitmap *bitmap, const QString &path)
    {
        QList<QPointer<GraphicsBitmap>> &list = m_holders[path];
        list.removeIf([](const QPointer<GraphicsBitmap> &b) { return !b; });
        if (!list.contains(bitmap))
            list.append(bitmap);
    }

    int underWay() const
    {
        int n = 0;
        for (const Entry &e : m_entries)
            n += e.ready ? 0 : 1;
        return n;
    }

private:
    QList<GraphicsBitmap *> holdersOf(const QString &path)
    {
        QList<GraphicsBitmap *> result;
        auto it = m_holders.find(path);
        if (it == m_holders.end())
            return result;
        it->removeIf([&path](const QPointer<GraphicsBitmap> &b) { return !b || b->m_path != path; });
        for (const QPointer<GraphicsBitmap> &b : std::as_const(*it))
            result << b.data();
        if (it->isEmpty())
            m_holders.erase(it);
        return result;
    }

    // No longer asked for: the bitmaps of the scope let the picture go.
    void letGo(const QString &path)
    {
        const bool scoped = m_scope.contains(path);
        for (GraphicsBitmap *bitmap : holdersOf(path)) {
            if (scoped) {
                bitmap->letPictureGo();
            } else if (bitmap->m_loading) {
                // one outside the scope still gets its picture
                QImage image = decodePicture(path);
                bitmap->takePicture(image.isNull() ? QPixmap()
                                                   : QPixmap::fromImage(std::move(image), Qt::NoFormatConversion));
            }
        }
    }

    void deliver(const QString &path, QImage image)
    {
        auto it = m_entries.find(path);
        if (it == m_entries.end() || it->ready)
            return; // let go while it was decoded
        it->ready = true;
        if (!image.isNull())
            it->picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        const QPixmap picture = it->picture;
        for (GraphicsBitmap *bitmap : holdersOf(path))
            bitmap->takePicture(picture);
    }

    QThreadPool m_pool;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_scope;
    QHash<QString, QList<QPointer<GraphicsBitmap>>> m_holders;
};

GraphicsBitmap::GraphicsBitmap(QGraphicsItem *parent) : PageComponent(parent) { setAcceptedMouseButtons(Qt::NoButton); }

QString GraphicsBitmap::localPath(const QString &source)
{
    if (source.isEmpty())
        return {};
    if (source.startsWith(QLatin1String("file:")))
        return QUrl(source).toLocalFile();
    if (source.startsWith(QLatin1String(":/")) || QDir::isAbsolutePath(source))
        return source;
    return QDir(QCoreApplication::applicationDirPath()).filePath(source);
}

namespace {

QStringList localPaths(const QStringList &sources)
{
    QStringList paths;
    paths.reserve(sources.size());
    for (const QString &source : sources)
        paths << GraphicsBitmap::localPath(source);
    return paths;
}

} // namespace

void GraphicsBitmap::decodeAhead(const QStringList &sources)
{
    if (PictureDecoder *decoder = PictureDecoder::instance(!sources.isEmpty()))
        decoder->request(localPaths(sources));
}

void GraphicsBitmap::holdWhileWanted(const QStringList &sources)
{
    if (PictureDecoder *decoder = PictureDecoder::instance(!sources.isEmpty()))
        decoder->setScope(localPaths(sources));
}

int GraphicsBitmap::decodesUnderWay()
{
    const PictureDecoder *decoder = PictureDecoder::instance(false);
    return decoder ? decoder->underWay() : 0;
}

void GraphicsBitmap::setSource(const QString &source)
{
    const bool wasLoading = m_loading;
    m_source = source;
    m_path = localPath(source);
    m_picture = QPixmap();
    m_loading = false;
    if (!m_path.isEmpty()) {
        PictureDecoder *decoder = PictureDecoder::instance(false);
        if (PictureDecoder::Entry *ahead = decoder ? decoder->find(m_path) : nullptr) {
            decoder->hold(this, m_path);
            if (ahead->ready)
                m_picture = ahead->picture;
            else
                m_loading = true;
        } else if (decoder && decoder->inScope(m_path)) {
            // shown once it is asked for ahead
            decoder->hold(this, m_path);
        } else {
            QImage image = decodePicture(m_path);
            if (!image.isNull())
                m_picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        }
    }
    update();
    if (wasLoading && !m_loading)
        emit loaded();
}

void GraphicsBitmap::takePicture(const QPixmap &picture)
{
    const bool wasLoading = m_loading;
    m_picture = picture;
    m_loading = false;
    update();
    if (wasLoading)
        emit loaded();
}

void GraphicsBitmap::letPictureGo()
{
    const bool wasLoading = m_loading;
    m_picture = QPixmap();
    m_loading = false;
    update();
    if (wasLoading)
        emit loaded();
}

void GraphicsBitmap::setSmooth(bool on)
{
    m_smooth = on;
    update();
}

bool GraphicsBitmap::coversWhole() const
{
    return !m_picture.isNull() && !m_picture.hasAlphaChannel() && isVisible() && !boundingRect().isEmpty()
           && effectiveOpacity() >= 1.0;
}

void GraphicsBitmap::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_picture.isNull() || boundingRect().isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    painter->drawPixmap(boundingRect(), m_picture, QRectF(m_picture.rect()));
}
