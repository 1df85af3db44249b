#include "components/GraphicsBitmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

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

void GraphicsBitmap::setSource(const QString &source)
{
    m_source = source;
    m_picture = QImage();
    const QString path = localPath(source);
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        m_picture = reader.read();
    }
    update();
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
    painter->drawImage(boundingRect(), m_picture);
}
