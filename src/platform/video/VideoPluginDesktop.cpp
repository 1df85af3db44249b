/*
 * Implements the video surface with a Qt media player, an audio output and a graphics item for the
 * picture. Calls go straight to the player or the audio output, and their signals come back
 * through the caller's hooks. The player belongs to the surface and the picture item to the host,
 * so calls on the item allow for its having been deleted already.
 */
#include "platform/widgets/VideoPlugin.h"

#include <QAudioOutput>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QPointer>

namespace platform {

namespace {

class Surface : public VideoSurface {
public:
    Surface(QGraphicsItem *host, VideoPlugin::Hooks hooks)
    {
        // The GStreamer backend of this Qt crashes without its base plug-ins;
        // the FFmpeg backend ships with Qt itself. Chosen before the first
        // player is made.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        m_player = std::make_unique<QMediaPlayer>();
        // The audio output is a child of the player and is deleted with it, so the raw pointer is
        // valid as long as the player is.
        m_audio = new QAudioOutput(m_player.get());
        // The host item becomes the parent and may delete the picture before this surface goes;
        // the guarded pointer then turns null.
        m_video = new QGraphicsVideoItem(host);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_video.data());
        // letterbox: the whole picture, its aspect ratio kept
        m_video->setAspectRatioMode(Qt::KeepAspectRatio);
        QMediaPlayer *p = m_player.get();
        if (hooks.stateChanged) {
            // Playback state, media status and errors all lead to the one stateChanged hook. The
            // lambdas drop the signal's arguments, so the listener has to read the current values
            // from the surface.
            QObject::connect(p, &QMediaPlayer::playbackStateChanged, p, [f = hooks.stateChanged] { f(); });
            QObject::connect(p, &QMediaPlayer::mediaStatusChanged, p, [f = hooks.stateChanged] { f(); });
            QObject::connect(p, &QMediaPlayer::errorOccurred, p, [f = hooks.stateChanged] { f(); });
        }
        // An empty hook is not connected, since calling an empty std::function throws. The
        // connected ones receive the signal's value directly.
        if (hooks.durationChanged)
            QObject::connect(p, &QMediaPlayer::durationChanged, p, hooks.durationChanged);
        if (hooks.positionChanged)
            QObject::connect(p, &QMediaPlayer::positionChanged, p, hooks.positionChanged);
        if (hooks.mutedChanged)
            QObject::connect(m_audio, &QAudioOutput::mutedChanged, p, hooks.mutedChanged);
    }

    // The order matters: stop() can change the playback state, so the hooks are cut off first or
    // they would call into an owner that is going away. The player then lets go of the picture
    // item before that item is deleted.
    ~Surface() override
    {
        // the owner of the hooks goes with the surface
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        // The mutedChanged hook is connected to the audio output, so disconnecting the player
        // alone would leave it in place.
        QObject::disconnect(m_audio, nullptr, nullptr, nullptr);
        m_player->stop();
        m_player->setVideoOutput(nullptr);
        // Does nothing when the host has already deleted the item, because the guarded pointer is
        // null by then.
        delete m_video.data();
    }

    QGraphicsObject *item() const override { return m_video; }
    void setSize(const QSizeF &size) override
    {
        if (m_video)
            m_video->setSize(size);
    }
    // Without the picture item this is a default QSizeF, which is invalid rather than zero by
    // zero.
    QSizeF size() const override { return m_video ? m_video->size() : QSizeF(); }
    Qt::AspectRatioMode aspectRatioMode() const override
    {
        return m_video ? m_video->aspectRatioMode() : Qt::KeepAspectRatio;
    }

    void setSource(const QUrl &source) override { m_player->setSource(source); }
    QUrl source() const override { return m_player->source(); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    bool hasVideo() const override { return m_player->hasVideo(); }
    // The number is carried over unchanged, which is right only while both enums keep the same
    // order; the assertions below the class stop the build when the checked values differ.
    VideoPlaybackState playbackState() const override { return VideoPlaybackState(int(m_player->playbackState())); }
    VideoMediaStatus mediaStatus() const override { return VideoMediaStatus(int(m_player->mediaStatus())); }
    bool hasError() const override { return m_player->error() != QMediaPlayer::NoError; }
    float volume() const override { return m_audio->volume(); }
    void setVolume(float volume) override { m_audio->setVolume(volume); }
    bool isMuted() const override { return m_audio->isMuted(); }
    void setMuted(bool muted) override { m_audio->setMuted(muted); }

private:
    std::unique_ptr<QMediaPlayer> m_player;
    QAudioOutput *m_audio;
    QPointer<QGraphicsVideoItem> m_video;
};

// The engine's own order, which the plugin's enums follow.
static_assert(int(QMediaPlayer::PausedState) == int(VideoPlaybackState::Paused));
// Values late in the order are checked because an enumerator added or removed before them shifts
// their number.
static_assert(int(QMediaPlayer::InvalidMedia) == int(VideoMediaStatus::Invalid));
static_assert(int(QMediaPlayer::BufferedMedia) == int(VideoMediaStatus::Buffered));

} // namespace

class VideoPluginDesktop : public QObject, public VideoPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QZM_VIDEO_PLUGIN_IID)
    Q_INTERFACES(platform::VideoPlugin)

public:
    std::unique_ptr<VideoSurface> createSurface(QGraphicsItem *host, Hooks hooks) override
    {
        return std::make_unique<Surface>(host, std::move(hooks));
    }
};

} // namespace platform

#include "VideoPluginDesktop.moc"
