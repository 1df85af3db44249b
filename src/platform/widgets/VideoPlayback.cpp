/*
 * Forwards playback calls to a surface made by the video plugin and turns the engine's callbacks
 * into Qt signals. The constructor is the one place where the plugin is requested and the surface
 * created, so an object that starts without an engine stays without one. In that state the
 * controls do nothing and the getters return fixed neutral values, except that the source is still
 * remembered.
 */
#include "platform/widgets/VideoPlayback.h"

#include "platform/widgets/PlayerPlugin.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoPlayback, "com.platform.VideoPlayback")

namespace platform {

VideoPlayback::VideoPlayback(QGraphicsItem *host, QObject *parent) : QObject(parent)
{
    // Null both when the library fails to load and when its root object does not implement
    // VideoPlugin.
    VideoPlugin *engine = playerPlugin<VideoPlugin>(QString::fromLatin1(pluginName));
    if (!engine) {
        qCWarning(lcVideoPlayback) << "no media engine: the video is not played";
        return;
    }
    VideoPlugin::Hooks hooks;
    // The hooks capture this, so they must not be called after this object is gone; the surface
    // that receives them is owned here. They have to be filled in before createSurface, which
    // takes them over.
    hooks.stateChanged = [this] { emit stateChanged(); };
    hooks.durationChanged = [this](qint64 ms) { emit durationChanged(ms); };
    hooks.positionChanged = [this](qint64 ms) { emit positionChanged(ms); };
    hooks.mutedChanged = [this](bool muted) { emit mutedChanged(muted); };
    m_surface = engine->createSurface(host, std::move(hooks));
}

VideoPlayback::~VideoPlayback() = default;

QGraphicsObject *VideoPlayback::videoItem() const { return m_surface ? m_surface->item() : nullptr; }

void VideoPlayback::setVideoSize(const QSizeF &size)
{
    if (m_surface)
        m_surface->setSize(size);
}

QSizeF VideoPlayback::videoSize() const { return m_surface ? m_surface->size() : QSizeF(); }

Qt::AspectRatioMode VideoPlayback::aspectRatioMode() const
{
    return m_surface ? m_surface->aspectRatioMode() : Qt::KeepAspectRatio;
}

void VideoPlayback::setSource(const QUrl &source)
{
    // Kept even without a surface, so source() can return what was set.
    m_source = source;
    if (m_surface)
        m_surface->setSource(source);
}

// With a surface its own answer counts, not the stored copy.
QUrl VideoPlayback::source() const { return m_surface ? m_surface->source() : m_source; }

void VideoPlayback::play()
{
    if (m_surface)
        m_surface->play();
}

void VideoPlayback::pause()
{
    if (m_surface)
        m_surface->pause();
}

void VideoPlayback::stop()
{
    if (m_surface)
        m_surface->stop();
}

void VideoPlayback::setPosition(qint64 ms)
{
    if (m_surface)
        m_surface->setPosition(ms);
}

qint64 VideoPlayback::position() const { return m_surface ? m_surface->position() : 0; }
qint64 VideoPlayback::duration() const { return m_surface ? m_surface->duration() : 0; }
bool VideoPlayback::hasVideo() const { return m_surface && m_surface->hasVideo(); }

VideoPlaybackState VideoPlayback::playbackState() const
{
    return m_surface ? m_surface->playbackState() : VideoPlaybackState::Stopped;
}

VideoMediaStatus VideoPlayback::mediaStatus() const
{
    // Without a surface this stays NoMedia even after setSource().
    return m_surface ? m_surface->mediaStatus() : VideoMediaStatus::NoMedia;
}

bool VideoPlayback::hasError() const { return m_surface && m_surface->hasError(); }
// Without a surface setVolume() has no effect here: after setVolume(0.3) this still gives 1.0.
float VideoPlayback::volume() const { return m_surface ? m_surface->volume() : 1.0f; }

void VideoPlayback::setVolume(float volume)
{
    if (m_surface)
        m_surface->setVolume(volume);
}

bool VideoPlayback::isMuted() const { return m_surface && m_surface->isMuted(); }

void VideoPlayback::setMuted(bool muted)
{
    if (m_surface)
        m_surface->setMuted(muted);
}

} // namespace platform
