#pragma once

#include "platform/widgets/VideoPlugin.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QSlider;

namespace platform {
class VideoPlayback;
}

// The skin of the play/pause toggle: the play symbol, or the pause symbol
// (two bars) while selected; half opacity when disabled.
class PlayPauseButtonSkin : public QToolButton {
    Q_OBJECT
public:
    explicit PlayPauseButtonSkin(QWidget *parent = nullptr);

    // "up", "over", "down", "disabled", each also "...AndSelected".
    static QString stateFor(bool enabled, bool over, bool down, bool selected);
    static QStringList stateGroups(const QString &state);
    // "play" or "pause"
    static QString symbolFor(const QString &state);

    QString currentState() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The mute toggle of the volume bar: a speaker, crossed out while checked
// (the sound is off).
class MuteButtonSkin : public QToolButton {
    Q_OBJECT
public:
    explicit MuteButtonSkin(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The skin of the desktop video player: the control bar under the picture
// (play/pause, scrub bar, times, volume and mute) and a drop shadow. Its state follows
// the player; the full-screen states exist but nothing here enters them (the
// full-screen button is not shown).
class VideoPlayerNoFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerNoFullScreen(QWidget *parent = nullptr);

    // The skin state for the player's status.
    static QString stateFor(platform::VideoPlaybackState playback, platform::VideoMediaStatus status, bool error,
                            bool enabled, bool fullScreen);
    static QStringList stateGroups(const QString &state);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    // the style "dropShadowVisible"; applied at the next layout pass
    void setDropShadowVisible(bool on);
    bool dropShadowShown() const;
    // the opacity the skin is drawn at
    double skinAlpha() const { return m_alpha; }
    // The tint of the skin's own shapes (the control bar); the parts keep
    // their own colours. Black in the full-screen states.
    QColor chromeColor() const;
    void setChromeColor(const QColor &color);
    // 1 for the play/pause toggle, volume bar or full-screen button while it
    // has the keyboard focus (drawn above its neighbours), else 0
    int depthOf(const QWidget *part) const { return part && part == m_raised ? 1 : 0; }

    // Follows a player: its state, position, duration and volume.
    void attach(platform::VideoPlayback *player);

    PlayPauseButtonSkin *playPauseButton;
    QSlider *scrubBar;
    QLabel *currentTimeDisplay;
    QLabel *timeDivider;
    QLabel *durationDisplay;
    QSlider *volumeBar;
    // the volume bar's mute toggle, beside its slider
    MuteButtonSkin *muteButton;
    QToolButton *fullScreenButton;
    QWidget *playerControls;
    QWidget *dropShadow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateState();
    void layoutParts();

    QPointer<platform::VideoPlayback> m_player;
    QString m_state = QStringLiteral("uninitialized");
    bool m_dropShadowStyle = true;
    QColor m_chromeColor{0x3a, 0x3a, 0x3a};
    bool m_chromeOn = false;
    QPointer<QWidget> m_raised;
    QList<QPointer<QWidget>> m_partOrder;
    double m_alpha = 1.0;
};
