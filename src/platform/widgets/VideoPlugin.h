#pragma once

#include <QSizeF>
#include <QUrl>
#include <QtPlugin>
#include <functional>
#include <memory>

class QGraphicsItem;
class QGraphicsObject;

namespace platform {

// What a video reports, in the media engine's own order.
enum class VideoPlaybackState { Stopped, Playing, Paused };
enum class VideoMediaStatus { NoMedia, Loading, Loaded, Stalled, Buffering, Buffered, EndOfMedia, Invalid };

// A media player with its sound output and its picture, an item under the
// host item, made by the video plugin. The surface deletes the picture item
// when it goes.
class VideoSurface {
public:
    virtual ~VideoSurface() = default;
    // null once its parent has deleted it
    virtual QGraphicsObject *item() const = 0;
    // the picture fits the size, its aspect ratio kept
    virtual void setSize(const QSizeF &size) = 0;
    virtual QSizeF size() const = 0;
    virtual Qt::AspectRatioMode aspectRatioMode() const = 0;

    virtual void setSource(const QUrl &source) = 0;
    virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool hasVideo() const = 0;
    virtual VideoPlaybackState playbackState() const = 0;
    virtual VideoMediaStatus mediaStatus() const = 0;
    virtual bool hasError() const = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
};

// The root object of the video plugin. The media engine brings the sound
// server's client and its codecs; the player links it only through this
// plugin, loaded when the first video is made.
class VideoPlugin {
public:
    struct Hooks {
        // playback state, media status or error changed
        std::function<void()> stateChanged;
        std::function<void(qint64)> durationChanged;
        std::function<void(qint64)> positionChanged;
        std::function<void(bool)> mutedChanged;
    };

    virtual ~VideoPlugin() = default;
    virtual std::unique_ptr<VideoSurface> createSurface(QGraphicsItem *host, Hooks hooks) = 0;
};

} // namespace platform

#define QZM_VIDEO_PLUGIN_IID "com.qorvane.player.VideoPlugin/1.0"
Q_DECLARE_INTERFACE(platform::VideoPlugin, QZM_VIDEO_PLUGIN_IID)
