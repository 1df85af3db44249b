/*
 * Builds the overlay a group button opens and carries it from layout through tweening to closing.
 * The frame and the close picture are made first, setMedia() slips the element between them, and
 * creationComplete() then fixes the layout and leads to reportReady(), directly or through
 * runTween(). Events leave by two routes, bubbling-style events through EventListeners and the
 * pressed and released signals. The current tween, the close-tap switch and the last press seen
 * are shared state that keeps a replaced tween, a late tap or a repeated press from acting twice.
 */
#include "components/GroupButtonContainer.h"

#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/FramePicture.h"
#include "components/HTMLControl.h"
#include "components/IconTapArea.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "components/ViewerUrl.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <cmath>

namespace {
constexpr double kCloseSide = 50;

// Turns seconds into whole milliseconds: 0.25 s at scale 1 gives 250, at scale 0.1 gives 25. Zero,
// negative, infinite and NaN results all become 0, so an animation never gets a bad duration.
int scaledMs(double seconds, double scale)
{
    const double ms = seconds * 1000 * scale;
    return std::isfinite(ms) && ms > 0 ? int(std::lround(ms)) : 0;
}
} // namespace

GroupButtonContainer::GroupButtonContainer(QGraphicsItem *parent) : PageComponent(parent)
{
    m_imgMarco = new FramePicture(framePicture, this);
    m_imgMarco->setAcceptedMouseButtons(Qt::NoButton);
    m_img = new IconItem(this);
    m_img->setSource(closePicture);
    m_img->setAcceptedMouseButtons(Qt::NoButton);
    // Starts transparent; reportReady() fades it in, so the close picture does not show during the
    // in-tween.
    m_img->setOpacity(0);
    m_img->setZValue(0);
    auto *closeArea = new IconTapArea(m_img);
    closeArea->setObjectName(QStringLiteral("closeArea"));
    closeArea->icon()->hide();
    connect(closeArea, &IconTapArea::tapped, this, [this] {
        if (!m_closeTaps)
            return;
        // the tap ends inside this overlay: its close runs after it
        QTimer::singleShot(0, this, [this] {
            BubblingEvent event(CLOSE_GROUP, {}, true);
            EventListeners::dispatch(this, event);
        });
    });
    setAcceptedMouseButtons(Qt::LeftButton);
    // Without this the presses on the media and the close picture would not pass through
    // sceneEventFilter().
    setFiltersChildEvents(true);
    applyState();
}

GroupButtonContainer::~GroupButtonContainer()
{
    if (m_tween)
        m_tween->stop();
}

void GroupButtonContainer::setScaleX(double v)
{
    m_scaleX = v;
    applyTransform();
}

void GroupButtonContainer::setScaleY(double v)
{
    m_scaleY = v;
    applyTransform();
}

void GroupButtonContainer::applyTransform() { setTransform(QTransform::fromScale(m_scaleX, m_scaleY)); }

void GroupButtonContainer::setCurrentState(const QString &state)
{
    // Any name other than MEDIUM falls back to SMALL.
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    applyState();
}

void GroupButtonContainer::applyState()
{
    // both states give the close picture 50 x 50
    m_img->setSide(kCloseSide);
    for (QGraphicsItem *child : m_img->childItems())
        if (auto *area = qobject_cast<IconTapArea *>(child->toGraphicsObject()))
            area->setSize(kCloseSide, kCloseSide);
}

void GroupButtonContainer::sizeChanged()
{
    // The pointer is null once creationComplete() has deleted an unwanted frame, and later size
    // changes then skip it.
    if (auto *marco = static_cast<FramePicture *>(m_imgMarco.data()))
        marco->setSize(width(), height());
}

void GroupButtonContainer::setMedia(PageComponent *element)
{
    // A null element only clears the pointer; nothing is taken out of the scene here.
    media = element;
    if (!element)
        return;
    // stackBefore() works only between siblings, so the parent has to be set first.
    element->setParentItem(this);
    element->stackBefore(m_img);
}

void GroupButtonContainer::removeMedia()
{
    PageComponent *element = media;
    if (!element)
        return;
    if (auto *video = qobject_cast<VideoAndroidExtensionVisualElement *>(element)) {
        // the native video is asked to close and reports it later
        video->remove();
        return;
    }
    if (auto *viewer = qobject_cast<ViewerUrl *>(element))
        viewer->remove();
    else if (auto *html = qobject_cast<HTMLControl *>(element))
        html->remove();
    media = nullptr;
    element->setParentItem(nullptr);
    // Clearing the parent leaves the element in the scene as a top-level item, so it has to be
    // removed from there as well.
    if (element->scene())
        element->scene()->removeItem(element);
    // Deletion waits for the event loop, so a handler of the element that is still running can
    // finish.
    element->deleteLater();
}

// Inside, a 400 wide overlay gets x = 400 - 55 = 345 and y = 5. Outside, the picture sits off the
// top-right corner, but moves to the left side or below the overlay when it would leave the
// screen. With a reference width of 1024, definitiveX 700 and width 300, 700 + 300 + 50 exceeds
// 1024, so x = -50; with definitiveY 30, 30 - 50 is negative, so y is the overlay's height. The
// resting place is used because the in-tween may start elsewhere.
void GroupButtonContainer::placeCloseButton()
{
    const double cw = m_img->side(), ch = m_img->side();
    const double w = width(), h = height();
    if (botonCerrarAdentro == QLatin1String("1")) {
        m_cerrarX = w - (cw + 5);
        m_cerrarY = 5;
    } else {
        m_cerrarX = w;
        m_cerrarY = -ch;
        if (definitiveX + w + cw > Public::widthScreenReference.get())
            m_cerrarX = -cw;
        if (definitiveY - ch < 0)
            m_cerrarY = h;
    }
    m_img->setPos(m_cerrarX, m_cerrarY);
}

void GroupButtonContainer::creationComplete()
{
    if (!marcoVisible)
        delete m_imgMarco.data();
    m_img->setVisible(cerrarVisible);
    placeCloseButton();
    // Taps count from here until hideCloseButton() switches them off.
    m_closeTaps = true;
    if (hasAnimation) {
        // the tween starts on the next frame, once the overlay is laid out
        QTimer::singleShot(0, this,
                           [this] { runTween(animationParams, animationDuration, [this] { reportReady(); }); });
        return;
    }
    reportReady();
}

void GroupButtonContainer::reportReady()
{
    if (cerrarVisible)
        fadeClose(1);
    BubblingEvent event(GROUP_CONTAINER_MEDIA_READY, {}, false);
    EventListeners::dispatch(this, event);
}

// Builds a pause for the delay followed by a parallel group for the values. At time scale 1 a
// delay of 0.5 and a duration of 1 call done after 1500 ms.
void GroupButtonContainer::runTween(const GroupTween &tween, double duration, std::function<void()> done)
{
    if (m_tween) {
        QAbstractAnimation *old = m_tween;
        // Cleared before stop(), so a finished signal from the old sequence fails the check below
        // and its done does not run.
        m_tween = nullptr;
        old->stop();
        old->deleteLater();
    }
    auto *sequence = new QSequentialAnimationGroup(this);
    sequence->addAnimation(new QPauseAnimation(scaledMs(tween.delay, timeScale), sequence));
    auto *parallel = new QParallelAnimationGroup(sequence);
    const int ms = scaledMs(duration, timeScale);
    // the tween lasts its duration even without values
    parallel->addAnimation(new QPauseAnimation(ms, parallel));
    for (auto it = tween.values.cbegin(); it != tween.values.cend(); ++it) {
        // No start value is set, so the property runs from whatever it holds when the delay is
        // over. The key must name a property of this overlay.
        auto *a = new QPropertyAnimation(this, it.key().toLatin1(), parallel);
        a->setDuration(ms);
        a->setEndValue(it.value());
        parallel->addAnimation(a);
    }
    sequence->addAnimation(parallel);
    m_tween = sequence;
    connect(sequence, &QAbstractAnimation::finished, this, [this, sequence, done = std::move(done)] {
        if (m_tween != sequence)
            return;
        // Cleared before done() runs, so done may start another tween and isTweening() is already
        // false for it.
        m_tween = nullptr;
        sequence->deleteLater();
        if (done)
            done();
    });
    sequence->start();
}

void GroupButtonContainer::fadeClose(double to)
{
    // The running fade deletes itself when stopped, and the QPointer then drops it. The new fade
    // goes on from the opacity reached so far.
    if (m_closeFade)
        m_closeFade->stop();
    auto *fade = new QPropertyAnimation(m_img, "opacity", this);
    fade->setDuration(std::max(0, int(std::lround(closeFadeMs * timeScale))));
    fade->setEndValue(to);
    m_closeFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void GroupButtonContainer::hideCloseButton()
{
    m_closeTaps = false;
    if (m_img->opacity() == 1.0)
        fadeClose(0);
}

// Sends the bubbling event first and the signal second; both input paths below come through here.
void GroupButtonContainer::notePress(const QPointF &scenePos)
{
    BubblingEvent event(GROUP_CONTAINER_CLICKED, {}, true);
    EventListeners::dispatch(this, event);
    emit pressed(scenePos);
}

bool GroupButtonContainer::sceneEventFilter(QGraphicsItem *, QEvent *event)
{
    // a press on the media or the close picture is a press on the overlay
    // (once per press, however many items it is offered to)
    if (event->type() == QEvent::GraphicsSceneMousePress && m_pressSeen != event) {
        // The scene offers one event object to several items in turn, so its address tells a
        // repeat from a new press. The address is only compared, and is forgotten on release
        // because a later event may reuse it.
        m_pressSeen = event;
        notePress(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
    } else if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        m_pressSeen = nullptr;
        emit released(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
    }
    // Never consumes the event, so the media and the close picture still get their own input.
    return false;
}

void GroupButtonContainer::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press makes the overlay the mouse grabber, which is what brings the matching
    // release here.
    event->accept();
    if (m_pressSeen != event)
        notePress(event->scenePos());
    m_pressSeen = nullptr;
}

void GroupButtonContainer::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressSeen = nullptr;
    emit released(event->scenePos());
}
