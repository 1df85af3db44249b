#include "components/GraphicsBitmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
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
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = std::move(image).convertToFormat(format);
    return image;
}

} // namespace

// The pictures asked for ahead, decoded on a small pool of its own and
// handed back on the event thread. It lives as long as the application.
class PictureDecoder : public QObject {
public:
    struct Entry {
        QPixmap picture;
        bool ready = false;
        QList<QPointer<GraphicsBitmap>> waiting;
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

    void request(const QStringList &paths)
    {
        QSet<QString> wanted(paths.cbegin(), paths.cend());
        wanted.remove(QString());
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // a bitmap that waits keeps its entry until the picture arrives
            if (!wanted.contains(it.key()) && (it->ready || it->waiting.isEmpty()))
                it = m_entries.erase(it);
            else
                ++it;
        }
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

    int underWay() const
    {
        int n = 0;
        for (const Entry &e : m_entries)
            n += e.ready ? 0 : 1;
        return n;
    }

private:
    void deliver(const QString &path, QImage image)
    {
        auto it = m_entries.find(path);
        if (it == m_entries.end() || it->ready)
            return; // let go while it was decoded
        it->ready = true;
        if (!image.isNull())
            it->picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        const QList<QPointer<GraphicsBitmap>> waiting = std::exchange(it->waiting, {});
        const QPixmap picture = it->picture;
        for (const QPointer<GraphicsBitmap> &bitmap : waiting)
            if (bitmap && bitmap->m_loading && bitmap->m_path == path)
                bitmap->takePicture(picture);
    }

    QThreadPool m_pool;
    QHash<QString, Entry> m_entries;
};

GraphicsBitmap::GraphicsBitmap(QGraphicsItem *parent) : PageComponent(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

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

void GraphicsBitmap::decodeAhead(const QStringList &sources)
{
    PictureDecoder *decoder = PictureDecoder::instance(!sources.isEmpty());
    if (!decoder)
        return;
    QStringList paths;
    paths.reserve(sources.size());
    for (const QString &source : sources)
        paths << localPath(source);
    decoder->request(paths);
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
            if (ahead->ready) {
                m_picture = ahead->picture;
            } else {
                m_loading = true;
                ahead->waiting.append(this);
            }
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
    m_picture = picture;
    m_loading = false;
    update();
    emit loaded();
}

void GraphicsBitmap::setSmooth(bool on)
{
    m_smooth = on;
    update();
}

void GraphicsBitmap::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_picture.isNull() || boundingRect().isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    painter->drawPixmap(boundingRect(), m_picture, QRectF(m_picture.rect()));
}
