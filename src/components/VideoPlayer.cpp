#include "components/VideoPlayer.h"

#include "components/GraphicsBitmap.h"
#include "components/VideoPlayerNoFullScreen.h"

#include <QAudioOutput>
#include <QGraphicsProxyWidget>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QUrl>

namespace {
// The GStreamer backend of this Qt crashes without its base plug-ins; the
// FFmpeg backend ships with Qt itself. Chosen before the first player is made.
QMediaPlayer *makePlayer(QObject *parent)
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return new QMediaPlayer(parent);
}
} // namespace

VideoPlayer::VideoPlayer(QGraphicsItem *parent)
    : PageComponent(parent), m_player(makePlayer(this)), m_audio(new QAudioOutput(this)),
      m_video(new QGraphicsVideoItem(this)), m_skin(new VideoPlayerNoFullScreen), m_proxy(new QGraphicsProxyWidget(this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    // letterbox: the whole picture, its aspect ratio kept
    m_video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_proxy->setWidget(m_skin);
    m_skin->attach(m_player);
    m_video->setZValue(1);
    m_proxy->setZValue(0);
}

VideoPlayer::~VideoPlayer()
{
    m_player->stop();
}

void VideoPlayer::setSource(const QString &source)
{
    m_source = source;
    const QUrl url(source);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        m_player->setSource(url);
        return;
    }
    const QString local = GraphicsBitmap::localPath(source);
    m_player->setSource(local.isEmpty() ? QUrl() : QUrl::fromLocalFile(local));
}

void VideoPlayer::sizeChanged()
{
    const double bar = 32;
    m_proxy->setGeometry(QRectF(0, 0, width(), height()));
    m_video->setPos(0, 0);
    m_video->setSize(QSizeF(width(), std::max(0.0, height() - bar)));
}

void VideoPlayer::stop() { m_player->stop(); }

void VideoPlayer::removedFromParent()
{
    stop();
}
