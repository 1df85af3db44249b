/*
 * Joins a playback object, its picture item and a widget skin in one scene item. The skin is
 * embedded through a proxy that fills the item, with the picture stacked above it; setSource picks
 * a web or local address, and leaving the parent stops playback.
 */
#include "components/VideoPlayer.h"

#include "components/GraphicsBitmap.h"
#include "components/VideoPlayerNoFullScreen.h"

#include "platform/widgets/VideoPlayback.h"

#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QUrl>

VideoPlayer::VideoPlayer(QGraphicsItem *parent)
    : PageComponent(parent), m_player(new platform::VideoPlayback(this, this)), m_skin(new VideoPlayerNoFullScreen),
      m_proxy(new QGraphicsProxyWidget(this))
{
    m_proxy->setWidget(m_skin);
    m_skin->attach(m_player);
    if (QGraphicsObject *video = m_player->videoItem())
        video->setZValue(1);
    m_proxy->setZValue(0);
}

VideoPlayer::~VideoPlayer()
{
    // the playback takes its picture item with it, before the children go
    delete m_player;
}

void VideoPlayer::setSource(const QString &source)
{
    m_source = source;
    const QUrl url(source);
    // QUrl lower-cases the scheme, so "HTTP" matches too; other text is resolved as a local path,
    // and an empty result clears the source.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        m_player->setSource(url);
        return;
    }
    const QString local = GraphicsBitmap::localPath(source);
    m_player->setSource(local.isEmpty() ? QUrl() : QUrl::fromLocalFile(local));
}

void VideoPlayer::sizeChanged()
{
    // Height left uncovered below the picture: 240 leaves 208 for the video, and anything under 32
    // leaves 0.
    const double bar = 32;
    m_proxy->setGeometry(QRectF(0, 0, width(), height()));
    if (QGraphicsObject *video = m_player->videoItem())
        video->setPos(0, 0);
    m_player->setVideoSize(QSizeF(width(), std::max(0.0, height() - bar)));
}

void VideoPlayer::stop() { m_player->stop(); }

void VideoPlayer::removedFromParent() { stop(); }
