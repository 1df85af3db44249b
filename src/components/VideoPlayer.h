#pragma once

#include "components/PageComponent.h"

class QGraphicsProxyWidget;
class VideoPlayerNoFullScreen;

namespace platform {
class VideoPlayback;
}

// The desktop video player of a "VIDEO" item: the picture letterboxed in the
// element, under it the controls of its skin VideoPlayerNoFullScreen. It
// stops playing when it is taken off its parent or its popup closes.
class VideoPlayer : public PageComponent {
    Q_OBJECT
public:
    explicit VideoPlayer(QGraphicsItem *parent = nullptr);
    ~VideoPlayer() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    // Stops the playback and its sound; a later play starts from the beginning.
    void stop();

    platform::VideoPlayback *player() const { return m_player; }
    VideoPlayerNoFullScreen *skin() const { return m_skin; }

protected:
    void sizeChanged() override;
    void removedFromParent() override;

private:
    QString m_source;
    platform::VideoPlayback *m_player;
    VideoPlayerNoFullScreen *m_skin;
    QGraphicsProxyWidget *m_proxy;
};
