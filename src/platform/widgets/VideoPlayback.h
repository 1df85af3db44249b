#pragma once

#include "platform/widgets/VideoPlugin.h"

#include <QObject>
#include <QSizeF>
#include <QUrl>
#include <memory>

class QGraphicsItem;
class QGraphicsObject;

namespace platform {

// A video's playback and its picture, an item under the host item. The media
// engine comes from the video plugin, loaded when the first of these is made;
// without the plugin nothing plays and the status stays "no media".
class VideoPlayback : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayback(QGraphicsItem *host, QObject *parent = nullptr);
    ~VideoPlayback() override;

    // whether the media engine could be loaded
    bool isAvailable() const { return bool(m_surface); }
    // the picture; null without the plugin
    QGraphicsObject *videoItem() const;
    void setVideoSize(const QSizeF &size);
    QSizeF videoSize() const;
    Qt::AspectRatioMode aspectRatioMode() const;

    void setSource(const QUrl &source);
    QUrl source() const;
    void play();
    void pause();
    void stop();
    void setPosition(qint64 ms);
    qint64 position() const;
    qint64 duration() const;
    bool hasVideo() const;
    VideoPlaybackState playbackState() const;
    VideoMediaStatus mediaStatus() const;
    bool hasError() const;
    float volume() const;
    void setVolume(float volume);
    bool isMuted() const;
    void setMuted(bool muted);

    static constexpr const char *pluginName = "qzmvideo";

signals:
    // playback state, media status or error changed
    void stateChanged();
    void durationChanged(qint64 ms);
    void positionChanged(qint64 ms);
    void mutedChanged(bool muted);

private:
    std::unique_ptr<VideoSurface> m_surface;
    QUrl m_source;
};

} // namespace platform
