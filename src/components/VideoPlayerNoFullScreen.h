#pragma once

#include <QWidget>

// The skin the desktop video player of a "VIDEO" item is given; it comes with the video player.
class VideoPlayerNoFullScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
