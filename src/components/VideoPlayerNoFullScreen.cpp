/*
 * Builds the control bar of the player and keeps it in step with a playback object. attach() wires
 * both directions: the player's signals reach the scrub bar, the time labels and updateState(),
 * while clicks and slider moves call the player. updateState() turns playback, media status, error
 * and enabled flag into a state name; setCurrentState() derives opacity, colours, the play
 * button's checked flag and the layout from the groups of that name. The tint and the layout read
 * the name from m_state, so a change of state has to go through setCurrentState(). The two buttons
 * paint themselves from their own Qt flags.
 */
#include "components/VideoPlayerNoFullScreen.h"

#include "platform/widgets/VideoPlayback.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionToolButton>
#include <QTime>

#include <cmath>

namespace {
// Negative times count as zero. Hours appear from one hour on: 65000 ms gives "1:05", 3725000 ms
// gives "1:02:05".
QString timeText(qint64 ms)
{
    return QTime(0, 0)
        .addMSecs(std::max<qint64>(0, ms))
        .toString(ms >= 3600000 ? QStringLiteral("h:mm:ss") : QStringLiteral("m:ss"));
}
// In pixels. layoutParts() places the bar with it and paintEvent() ends the black picture area
// with it, so in the normal states the two meet without a gap.
constexpr int kBarHeight = 32;
} // namespace

PlayPauseButtonSkin::PlayPauseButtonSkin(QWidget *parent) : QToolButton(parent)
{
    // Checked means playing. setCurrentState() sets the flag, but a click also flips it before
    // clicked() is emitted.
    setCheckable(true);
    // The hover look is drawn in paintEvent(), so the button must be repainted when the mouse
    // enters or leaves.
    setAttribute(Qt::WA_Hover);
    setFixedSize(28, 24);
    setFocusPolicy(Qt::StrongFocus);
}

// The first match wins: disabled hides pressed, pressed hides hover. An enabled button that is
// hovered, pressed and checked gives "downAndSelected".
QString PlayPauseButtonSkin::stateFor(bool enabled, bool over, bool down, bool selected)
{
    const QString base = !enabled ? QStringLiteral("disabled")
                         : down   ? QStringLiteral("down")
                         : over   ? QStringLiteral("over")
                                  : QStringLiteral("up");
    return selected ? base + QStringLiteral("AndSelected") : base;
}

// An unknown name gives an empty list, the same as "up", and so gets the plain face with the play
// symbol.
QStringList PlayPauseButtonSkin::stateGroups(const QString &state)
{
    static const QHash<QString, QStringList> groups{
        {QStringLiteral("up"), {}},
        {QStringLiteral("over"), {QStringLiteral("overStates")}},
        {QStringLiteral("down"), {QStringLiteral("downStates")}},
        {QStringLiteral("disabled"), {QStringLiteral("disabledStates")}},
        {QStringLiteral("upAndSelected"), {QStringLiteral("selectedStates"), QStringLiteral("selectedUpStates")}},
        {QStringLiteral("overAndSelected"), {QStringLiteral("selectedStates"), QStringLiteral("overStates")}},
        {QStringLiteral("downAndSelected"), {QStringLiteral("selectedStates"), QStringLiteral("downStates")}},
        {QStringLiteral("disabledAndSelected"),
         {QStringLiteral("selectedStates"), QStringLiteral("selectedUpStates"), QStringLiteral("disabledStates")}},
    };
    return groups.value(state);
}

QString PlayPauseButtonSkin::symbolFor(const QString &state)
{
    return stateGroups(state).contains(QLatin1String("selectedStates")) ? QStringLiteral("pause")
                                                                        : QStringLiteral("play");
}

QString PlayPauseButtonSkin::currentState() const { return stateFor(isEnabled(), underMouse(), isDown(), isChecked()); }

void PlayPauseButtonSkin::paintEvent(QPaintEvent *)
{
    const QString state = currentState();
    const QStringList groups = stateGroups(state);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (groups.contains(QLatin1String("disabledStates")))
        p.setOpacity(0.5);
    // Pulled in by one pixel so that the outline is not cut off at the widget's edge.
    const QRectF r = rect().adjusted(1, 1, -1, -1);
    // the face rectangles, left out while pressed
    if (!groups.contains(QLatin1String("downStates"))) {
        p.setPen(QColor(0x5a5a5a));
        p.setBrush(groups.contains(QLatin1String("overStates")) ? QColor(0xe8e8e8) : QColor(0xd8d8d8));
        p.drawRoundedRect(r, 3, 3);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xaaaaaa));
        p.drawRoundedRect(r, 3, 3);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x222222));
    // At the fixed size of 28 by 24 the centre is (14, 12). The pause bars then span x 9 to 12.5
    // and 15.5 to 19, the triangle x 10 to 20, both from y 6 to 18.
    const QPointF c = r.center();
    if (symbolFor(state) == QLatin1String("pause")) {
        p.drawRect(QRectF(c.x() - 5, c.y() - 6, 3.5, 12));
        p.drawRect(QRectF(c.x() + 1.5, c.y() - 6, 3.5, 12));
    } else {
        const QPointF tri[3] = {{c.x() - 4, c.y() - 6}, {c.x() + 6, c.y()}, {c.x() - 4, c.y() + 6}};
        p.drawPolygon(tri, 3);
    }
}

MuteButtonSkin::MuteButtonSkin(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("muteButton"));
    setCheckable(true);
    setFixedSize(24, 24);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tr("Mute"));
}

void MuteButtonSkin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    // Pressed is tested before hover, because the mouse is usually over the button in both cases.
    const QColor ink = isDown() ? QColor(0xaaaaaa) : underMouse() ? QColor(0xffffff) : QColor(0xe0e0e0);
    // Converted to QRectF first: the centre of the integer rectangle would be (11, 11) instead of
    // (12, 12).
    const QPointF c = QRectF(rect()).center();
    // the speaker: a box and its cone
    const QPointF cone[6] = {{c.x() - 8, c.y() - 3}, {c.x() - 4, c.y() - 3}, {c.x() + 1, c.y() - 8},
                             {c.x() + 1, c.y() + 8}, {c.x() - 4, c.y() + 3}, {c.x() - 8, c.y() + 3}};
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(cone, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    if (isChecked()) {
        p.drawLine(QPointF(c.x() + 4, c.y() - 4), QPointF(c.x() + 10, c.y() + 4));
        p.drawLine(QPointF(c.x() + 4, c.y() + 4), QPointF(c.x() + 10, c.y() - 4));
    } else {
        // Angles count in sixteenths of a degree from three o'clock. Both arcs run from -50 to +50
        // degrees, so the sound waves bulge to the right.
        p.drawArc(QRectF(c.x() - 3, c.y() - 5, 10, 10), -50 * 16, 100 * 16);
        p.drawArc(QRectF(c.x() - 3, c.y() - 8, 16, 16), -50 * 16, 100 * 16);
    }
}

VideoPlayerNoFullScreen::VideoPlayerNoFullScreen(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    dropShadow = new QWidget(this);
    dropShadow->setObjectName(QStringLiteral("dropShadow"));
    dropShadow->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 70); border-radius: 3px"));
    playerControls = new QWidget(this);
    playerControls->setObjectName(QStringLiteral("playerControls"));
    playerControls->setStyleSheet(QStringLiteral("#playerControls { background: #3a3a3a; } QLabel { color: #e0e0e0 }"));
    auto *row = new QHBoxLayout(playerControls);
    row->setContentsMargins(4, 4, 4, 4);
    playPauseButton = new PlayPauseButtonSkin(playerControls);
    scrubBar = new QSlider(Qt::Horizontal, playerControls);
    currentTimeDisplay = new QLabel(timeText(0), playerControls);
    timeDivider = new QLabel(QStringLiteral("/"), playerControls);
    durationDisplay = new QLabel(timeText(0), playerControls);
    volumeBar = new QSlider(Qt::Horizontal, playerControls);
    volumeBar->setRange(0, 100);
    volumeBar->setValue(100);
    volumeBar->setMaximumWidth(70);
    muteButton = new MuteButtonSkin(playerControls);
    fullScreenButton = new QToolButton(playerControls);
    // A hidden widget takes no room in the row, so the other parts share the full width.
    fullScreenButton->hide();
    row->addWidget(playPauseButton);
    row->addWidget(scrubBar, 1);
    row->addWidget(currentTimeDisplay);
    row->addWidget(timeDivider);
    row->addWidget(durationDisplay);
    row->addWidget(muteButton);
    row->addWidget(volumeBar);
    row->addWidget(fullScreenButton);
    for (QWidget *w :
         {static_cast<QWidget *>(playPauseButton), static_cast<QWidget *>(scrubBar), static_cast<QWidget *>(volumeBar)})
        w->setFocusPolicy(Qt::StrongFocus);
    // eventFilter() raises these parts while they have the focus. The scrub bar is not among them.
    for (QWidget *w : {static_cast<QWidget *>(playPauseButton), static_cast<QWidget *>(volumeBar),
                       static_cast<QWidget *>(fullScreenButton)})
        w->installEventFilter(this);
    // children() lists the parts in creation order, which is also their stacking order from bottom
    // to top. It must be recorded before the first raise(), which changes that list. The layout is
    // a child too and drops out at the cast.
    for (QObject *child : playerControls->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            m_partOrder.append(w);
    // the tint applies once the parts exist
    m_chromeOn = true;
    // Applies the initial "uninitialized" state, so that colours and layout are set before a
    // player is attached.
    setCurrentState(m_state);
}

QColor VideoPlayerNoFullScreen::chromeColor() const
{
    if (stateGroups(m_state).contains(QLatin1String("fullScreenStates")))
        return Qt::black;
    return m_chromeOn ? m_chromeColor : QColor(0x3a, 0x3a, 0x3a);
}

void VideoPlayerNoFullScreen::setChromeColor(const QColor &color)
{
    // An invalid colour leaves the present tint as it is.
    if (!color.isValid())
        return;
    m_chromeColor = color;
    // Setting the same state again rebuilds the style sheet with the new tint.
    setCurrentState(m_state);
}

bool VideoPlayerNoFullScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *part = qobject_cast<QWidget *>(watched);
    if (part && event->type() == QEvent::FocusIn) {
        m_raised = part;
        part->raise();
    } else if (part && event->type() == QEvent::FocusOut && m_raised == part) {
        // Raising the parts from first to last leaves the last one on top, which restores the
        // recorded order.
        m_raised = nullptr;
        // back to the stacking order of the bar
        for (const QPointer<QWidget> &w : std::as_const(m_partOrder))
            if (w)
                w->raise();
    }
    // The event is only watched: the base class returns false, so the part still handles its focus
    // change.
    return QWidget::eventFilter(watched, event);
}

// The order of the tests is the priority: disabled, then error, then media status, then playback.
// Playing while Buffering stays "playing", but Playing while Stalled gives "buffering". A stopped
// player whose medium is loaded ends at "ready".
QString VideoPlayerNoFullScreen::stateFor(platform::VideoPlaybackState playback, platform::VideoMediaStatus status,
                                          bool error, bool enabled, bool fullScreen)
{
    using Playback = platform::VideoPlaybackState;
    using Status = platform::VideoMediaStatus;
    QString base;
    if (!enabled)
        base = QStringLiteral("disabled");
    else if (error || status == Status::Invalid)
        base = QStringLiteral("playbackError");
    else if (status == Status::NoMedia)
        base = QStringLiteral("uninitialized");
    else if (status == Status::Loading)
        base = QStringLiteral("loading");
    else if (status == Status::Stalled || status == Status::Buffering)
        base = playback == Playback::Playing && status == Status::Buffering ? QStringLiteral("playing")
                                                                            : QStringLiteral("buffering");
    else if (playback == Playback::Playing)
        base = QStringLiteral("playing");
    else if (playback == Playback::Paused)
        base = QStringLiteral("paused");
    else
        base = QStringLiteral("ready");
    return fullScreen ? base + QStringLiteral("AndFullScreen") : base;
}

// An empty list marks an unknown name, and setCurrentState() relies on that.
// "playingAndFullScreen" loses its ending of 13 characters and gives "playingStates" and
// "fullScreenStates"; "paused" gives "normalStates" and "pausedStates".
QStringList VideoPlayerNoFullScreen::stateGroups(const QString &state)
{
    const bool full = state.endsWith(QLatin1String("AndFullScreen"));
    const QString base = full ? state.chopped(int(qstrlen("AndFullScreen"))) : state;
    static const QStringList bases{QStringLiteral("uninitialized"), QStringLiteral("loading"),
                                   QStringLiteral("ready"),         QStringLiteral("playing"),
                                   QStringLiteral("paused"),        QStringLiteral("buffering"),
                                   QStringLiteral("playbackError"), QStringLiteral("disabled")};
    if (!bases.contains(base))
        return {};
    const QString own = base + QStringLiteral("States");
    if (full)
        return {own, QStringLiteral("fullScreenStates")};
    // the order in which the normal states name their groups
    static const QStringList ownFirst{QStringLiteral("loading"), QStringLiteral("buffering"),
                                      QStringLiteral("playbackError")};
    if (ownFirst.contains(base))
        return {own, QStringLiteral("normalStates")};
    return {QStringLiteral("normalStates"), own};
}

void VideoPlayerNoFullScreen::setCurrentState(const QString &state)
{
    // Unknown names are dropped here, so m_state holds a known state at all times.
    if (stateGroups(state).isEmpty())
        return;
    // Stored before the rest, because chromeColor() and layoutParts() read m_state and not the
    // argument.
    m_state = state;
    const QStringList groups = stateGroups(state);
    const bool full = groups.contains(QLatin1String("fullScreenStates"));
    m_alpha = groups.contains(QLatin1String("disabledStates")) ? 0.5 : 1.0;
    // The effect exists only while the opacity is below 1. It is reused when one is already
    // installed, and Qt deletes it when it is replaced by nullptr.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    if (m_alpha < 1) {
        if (!effect)
            setGraphicsEffect(effect = new QGraphicsOpacityEffect(this));
        effect->setOpacity(m_alpha);
    } else if (effect) {
        setGraphicsEffect(nullptr);
    }
    const QString labels = full ? QStringLiteral("#ffffff") : QStringLiteral("#e0e0e0");
    playerControls->setStyleSheet(
        QStringLiteral("#playerControls { background: %1; } QLabel { color: %2 }").arg(chromeColor().name(), labels));
    // Only the playing states show the pause symbol; in "paused", "buffering" and the others the
    // button offers play.
    playPauseButton->setChecked(groups.contains(QLatin1String("playingStates")));
    layoutParts();
    update();
}

void VideoPlayerNoFullScreen::setDropShadowVisible(bool on)
{
    // The layout call is queued, so dropShadowShown() keeps its old answer until the event loop
    // has run.
    m_dropShadowStyle = on;
    // the next layout pass applies it
    QMetaObject::invokeMethod(this, &VideoPlayerNoFullScreen::layoutParts, Qt::QueuedConnection);
}

// isVisible() would be false as long as a parent is not shown; isHidden() tells whether the shadow
// itself was switched off.
bool VideoPlayerNoFullScreen::dropShadowShown() const { return !dropShadow->isHidden(); }

void VideoPlayerNoFullScreen::layoutParts()
{
    const bool full = stateGroups(m_state).contains(QLatin1String("fullScreenStates"));
    dropShadow->setVisible(m_dropShadowStyle && !full);
    // The same size as the widget, moved two pixels right and down, and kept below the other
    // children.
    dropShadow->setGeometry(rect().adjusted(2, 2, 2, 2));
    dropShadow->lower();
    // In the normal states the bar has the full width: a widget of 400 by 300 gets it at y 268. In
    // the full-screen states it is centred and at most 755 wide, so a width of 900 puts it at x
    // 72.
    const int w = full ? std::min(width(), 755) : width();
    const int y = full ? height() - 150 : height() - kBarHeight;
    playerControls->setGeometry((width() - w) / 2, y, w, kBarHeight);
}

void VideoPlayerNoFullScreen::resizeEvent(QResizeEvent *) { layoutParts(); }

void VideoPlayerNoFullScreen::paintEvent(QPaintEvent *)
{
    // the picture's background; the video is drawn over it
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), std::max(0, height() - kBarHeight)), Qt::black);
}

void VideoPlayerNoFullScreen::attach(platform::VideoPlayback *player)
{
    using platform::VideoPlayback;
    // Held in a QPointer, which turns null when the player is destroyed; updateState() then does
    // nothing.
    m_player = player;
    if (!player)
        return;
    connect(player, &VideoPlayback::stateChanged, this, &VideoPlayerNoFullScreen::updateState);
    connect(player, &VideoPlayback::durationChanged, this, [this](qint64 d) {
        // The slider counts in milliseconds, so its value can go to setPosition() unchanged.
        scrubBar->setRange(0, int(d));
        durationDisplay->setText(timeText(d));
    });
    connect(player, &VideoPlayback::positionChanged, this, [this](qint64 p) {
        // While the user drags the handle the playback must not pull it away. The time label still
        // follows the playback.
        if (!scrubBar->isSliderDown())
            scrubBar->setValue(int(p));
        currentTimeDisplay->setText(timeText(p));
    });
    // sliderMoved() comes from dragging and not from setValue(), so the position updates above do
    // not seek the player.
    connect(scrubBar, &QSlider::sliderMoved, player, [player](int v) { player->setPosition(v); });
    connect(playPauseButton, &QToolButton::clicked, player, [this, player] {
        if (player->playbackState() == platform::VideoPlaybackState::Playing)
            player->pause();
        else
            player->play();
        // The click has already flipped the checked flag. This sets it back to what the player
        // really does, even if the player's state did not change.
        updateState();
    });
    // The slider holds percent, the player takes a fraction: 70 becomes 0.7.
    connect(volumeBar, &QSlider::valueChanged, player, [player](int v) { player->setVolume(float(v / 100.0)); });
    connect(muteButton, &QToolButton::toggled, player, &VideoPlayback::setMuted);
    // The connection is already in place, so a value other than the initial 100 also goes back to
    // the player: a volume of 0.5 sets 50, which sends 0.5.
    volumeBar->setValue(int(std::lround(player->volume() * 100)));
    muteButton->setChecked(player->isMuted());
    // This does not loop with the connection above, since toggled() is emitted only when the
    // checked flag changes.
    connect(player, &VideoPlayback::mutedChanged, muteButton, &QToolButton::setChecked);
    updateState();
}

void VideoPlayerNoFullScreen::updateState()
{
    if (!m_player)
        return;
    // Full screen is passed as false, so following the player leads only to the normal states.
    setCurrentState(
        stateFor(m_player->playbackState(), m_player->mediaStatus(), m_player->hasError(), isEnabled(), false));
}
