/*
 * Opens an item's content as an overlay on the page layers and takes it away again. A tap closes
 * the shared gate Public::groupClicEnabled, builds the media, wraps it in a GroupButtonContainer
 * and adds that to a layer; the container's ready event opens the gate again. Closing runs remove,
 * an optional tween, removeGroupMedia and dropOverlay. A native video differs: its overlay is kept
 * until the video reports its own close, and its touches are passed on to the scene. The item's
 * displayObject marks it as open throughout.
 */
#include "components/GroupButton.h"

#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "com/util/RowText.h"
#include "components/ComponentFactory.h"
#include "components/GraphicsBitmap.h"
#include "components/GroupContainer.h"
#include "components/MultimediaGroup.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "extensions/events/VideoAndroidExtensionEvent.h"

#include <QAbstractGraphicsShapeItem>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <cmath>

Q_LOGGING_CATEGORY(lcGroupButton, "components.GroupButton")

namespace {
bool isType(const Resource *r, const char *type) { return r->type() == QLatin1String(type); }

// The types that can enter and leave with a tween. The answer also decides where the media stands
// and whether the overlay gets a position in its layer. VIDEO and HTML can be opened too but are
// not animated.
bool isAnimatedType(const Resource *r)
{
    return isType(r, "IMAGE") || isType(r, "SWF") || isType(r, "PAGE_SLI") || isType(r, "PAGE_GAL")
           || isType(r, "PAGE_GRO");
}

// A duration or delay in seconds; empty or not a number counts as 0.
double seconds(const SettingsElement &s, const char *name)
{
    // Negative and infinite values also end as 0, so a tween is never given a negative time.
    const double v = s.number(QLatin1StringView(name));
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A key missing from the map reads as 0.
double number(const QVariantMap &m, const char *key) { return m.value(QLatin1String(key)).toDouble(); }

const QString &touchBegin = ExtensionTouchEvent::TOUCH_BEGIN;
const QString &touchMove = ExtensionTouchEvent::TOUCH_MOVE;
const QString &touchEnd = ExtensionTouchEvent::TOUCH_END;
} // namespace

GroupButton::GroupButton(QGraphicsItem *parent)
    : PageComponent(parent), m_face(new ResourceButtonFace(ButtonIconSet::linkIcons(), this))
{
    setRelaysPresses(true);
    m_face->relayPressesFrom(this);
    connect(m_face, &ResourceButtonFace::tapped, this, &GroupButton::img_clickHandler);
}

// No ready flag and no exit under way means the overlay is still opening, so this button is the
// one holding the gate shut. A native video waiting for its close is not ready either, but
// m_animandoSalida is set then and the gate is left alone.
GroupButton::~GroupButton()
{
    // an overlay still opening never reports ready to a button that is gone
    if (m_groupContainer && !m_multimediaReady && !m_animandoSalida)
        Public::groupClicEnabled = true;
    // an overlay taken off its layer (a native video waiting for its close) is ours
    if (m_groupContainer && !m_groupContainer->parentItem())
        delete m_groupContainer.data();
}

void GroupButton::creationComplete()
{
    m_face->draw(resource, buttonX, buttonY, buttonWidth, buttonHeight);
    // createAndOperResource refuses an item that has a displayObject, so one left from before
    // would block the button. It is kept only when the settings have opened at 1.
    if (resource && resource->bounds().number(QLatin1String("opened")) != 1)
        resource->setDisplayObject(nullptr);
}

void GroupButton::removedFromParent()
{
    // the overlay is not closed here: the page closes it
    m_face->release();
}

void GroupButton::img_clickHandler()
{
    // The gate is shared by all group buttons: a tap is dropped while another overlay is still
    // opening.
    if (!Public::groupClicEnabled)
        return;
    if (resource && Configuracion::getSendStatistics()) {
        MultimediaItemNotificationEvent event(MultimediaItemNotificationEvent::NOTIFICATION_EVENT,
                                              StatisticsRecord::forItem(Public::catalogCurrent.get(), resource), true);
        EventListeners::dispatch(this, event);
    }
    // Shut before the overlay is built, so that a ready report arriving during the call below is
    // not undone afterwards.
    Public::groupClicEnabled = false;
    createAndOperResource();
}

// Builds the content for the item's type and sets animated for the caller. Null means there is
// nothing to open: an unknown type, a PAGE_SLI without children or a factory that made nothing.
// The result has no parent yet; the caller deletes it or hands it to the container.
PageComponent *GroupButton::makeMedia(GroupButtonContainer *container, const QVariantMap &r, bool &animated)
{
    Q_UNUSED(container)
    const double x = number(r, "popUpX"), y = number(r, "popUpY");
    const double w = number(r, "popUpWidth"), h = number(r, "popUpHeight");
    animated = isAnimatedType(resource);
    if (isType(resource, "IMAGE")) {
        auto *img = new GraphicsBitmap;
        img->setSmooth(true);
        img->setSource(resource->pathContent());
        img->setPos(0, 0);
        img->setSize(w, h);
        return img;
    }
    const bool known = animated || isType(resource, "VIDEO") || isType(resource, "HTML");
    if (!known || (isType(resource, "PAGE_SLI") && resource->resourcesArr().isEmpty()))
        return nullptr;
    PageComponent *media = ComponentFactory::makeComponent(resource);
    if (!media)
        return nullptr;
    if (auto *video = qobject_cast<VideoAndroidExtensionVisualElement *>(media)) {
        video->setSource(resource->pathContent());
        // Listening starts before show, so that an event sent while the video opens is heard.
        listenToVideo(video);
        // The native video is placed on the device screen, in which the reference screen is
        // centred. With a device width of 1280 and a reference width of 1024 the margin is 128, so
        // a popUpX of 50 becomes 178.
        video->setVideoX(x + (Public::widthDeviceScreen.get() - Public::widthScreenReference.get()) / 2);
        video->setVideoY(y + (Public::heightDeviceScreen.get() - Public::heightScreenReference.get()) / 2);
        video->setVideoWidth(w);
        video->setVideoHeight(h);
        video->applicationDPI = Public::APPLICATION_DPI;
        video->deviceDPI = Public::DEVICE_DPI;
        video->show();
        return video;
    }
    if (!animated && Public::DEVICE_OS.get() != Public::OS_DESKTOP.get()) {
        // web views stand at the popup rectangle: their native view takes the element's place
        media->setPos(x, y);
        media->setSize(w, h);
        return media;
    }
    // Here the container carries the popup position, so the media starts at its origin; adding x
    // and y would shift it twice.
    media->setPos(0, 0);
    media->setSize(w, h);
    return media;
}

// Each early return opens the gate again, since no ready event will come to do it. The order
// matters: the geometry is set before the tween is prepared, and the listeners are in place before
// the container joins its layer.
void GroupButton::createAndOperResource(bool groupAsociatesResources)
{
    if (!resource || resource->displayObject()) {
        Public::groupClicEnabled = true;
        return;
    }
    MultimediaGroup *group = _refViewContainer;
    if (!group) {
        qCWarning(lcGroupButton) << "no page layers to open item" << resource->idContent();
        Public::groupClicEnabled = true;
        return;
    }
    // An earlier close can leave this flag set. Still set, it would make remove return at once and
    // keep the gate shut if the new overlay were destroyed while opening.
    m_animandoSalida = false;
    const QString capa = resource->capa(), capaPopUp = resource->capaPopUp();
    // The overlay takes the button's own place in the layer, or the one after it when sobreBoton
    // is 1: a button at 4 gives 5. An index from one layer means nothing in another, so different
    // layers give -1. Overlays that are not animated are added with -1 in any case.
    int index = int(Public::getElementIndexInLayer(group, this, capa));
    if (resource->bounds().number(QLatin1String("sobreBoton")) == 1)
        index += 1;
    if (capa != capaPopUp)
        index = -1;

    auto *container = new GroupButtonContainer;
    container->timeScale = tweenTimeScale;
    connect(container, &GroupButtonContainer::pressed, this,
            [this](const QPointF &p) { relayPress(this, ItemSelectEvent::ITEM_MOUSE_DOWN, p); });
    connect(container, &GroupButtonContainer::released, this,
            [this](const QPointF &p) { relayPress(this, ItemSelectEvent::ITEM_MOUSE_UP, p); });
    container->botonCerrarAdentro = resource->botonCerrarAdentro() == QLatin1String("1") ? QStringLiteral("1")
                                                                                         : QStringLiteral("0");

    QVariantMap r;
    Public::calculateDimensions(resource, r);
    bool animated = false;
    PageComponent *media = makeMedia(container, r, animated);
    if (!media) {
        // nothing to open: the tap only opens the gate again
        delete container;
        Public::groupClicEnabled = true;
        return;
    }
    // makeMedia has already called show on the video, so a missing bridge at this point means that
    // no native view came up.
    if (auto *video = qobject_cast<VideoAndroidExtensionVisualElement *>(media); video && !video->bridge()) {
        // the native video could not be shown: no overlay, and the gate opens again
        qCWarning(lcGroupButton) << "native video not shown for item" << resource->idContent();
        unlistenVideo();
        delete media;
        delete container;
        Public::groupClicEnabled = true;
        return;
    }
    m_groupContainer = container;
    container->setGroupX(number(r, "popUpX"));
    container->setGroupY(number(r, "popUpY"));
    container->setGroupWidth(number(r, "popUpWidth"));
    container->setGroupHeight(number(r, "popUpHeight"));
    // The resting place is noted before createAnimationINParams, which may move the container to a
    // starting point off the screen.
    container->definitiveX = container->groupX();
    container->definitiveY = container->groupY();
    if (animated) {
        createAnimationINParams(container);
    } else {
        // An exit tween kept from an earlier opening must not run for this overlay.
        m_animationOUTParams.reset();
        m_durationAnimationOUT = 0;
        container->hasAnimation = false;
    }
    container->cerrarVisible = resource->cerrar() == 1;
    if (container->cerrarVisible)
        EventListeners::listen(container, GroupButtonContainer::CLOSE_GROUP, this,
                               [this](BubblingEvent &) { remove(); });
    container->marcoVisible = resource->marco() == 1;
    container->setMedia(media);
    resource->setDisplayObject(container);

    // an overlay discarded before it is ready (the page torn down) opens the gate again
    connect(container, &QObject::destroyed, this, [this, container](QObject *) {
        // Another container in m_groupContainer means that a newer overlay has replaced the dying
        // one; its flags and its displayObject must stay as they are.
        if (m_groupContainer && m_groupContainer != container)
            return;
        if (!m_multimediaReady && !m_animandoSalida)
            Public::groupClicEnabled = true;
        m_multimediaReady = false;
        if (resource && (!resource->displayObject() || resource->displayObject() == container))
            resource->setDisplayObject(nullptr);
        unlistenVideo();
    });
    EventListeners::listen(container, GroupButtonContainer::GROUP_CONTAINER_MEDIA_READY, this,
                           [this, container, groupAsociatesResources](BubblingEvent &) {
                               EventListeners::unlisten(container, GroupButtonContainer::GROUP_CONTAINER_MEDIA_READY,
                                                        this);
                               mediaReady(groupAsociatesResources);
                           });
    Public::addMediaToLayerContainer(group, container, capaPopUp, animated ? index : -1);
    // Without a parent the container found no layer. dropOverlay cuts the destroyed handler, so
    // the gate has to be opened here by hand.
    if (!container->parentItem()) {
        qCWarning(lcGroupButton) << "no layer" << capaPopUp << "for item" << resource->idContent();
        dropOverlay(container);
        Public::groupClicEnabled = true;
        return;
    }
    if (isType(resource, "PAGE_GRO"))
        if (auto *nested = qobject_cast<GroupContainer *>(container->media.data()); nested && nested->groupContainer)
            nested->groupContainer->notificarPaginaVisible(false);
}

// The event goes out before m_multimediaReady is set: if a listener calls remove on this button as
// well, the call returns at once and the new overlay stays.
void GroupButton::mediaReady(bool groupAsociatesResources)
{
    if (groupAsociatesResources) {
        BubblingEvent event(CLOSE_GROUP_ASOCIATES_RESOURCES, {}, true);
        EventListeners::dispatch(this, event);
    }
    m_multimediaReady = true;
    Public::groupClicEnabled = true;
}

// Acts only on an overlay that is open, ready and not already leaving, so repeated calls do
// nothing. Without an exit tween, or with animated false, the overlay goes at once.
void GroupButton::remove(bool animated)
{
    if (!resource || !resource->displayObject() || !m_multimediaReady || m_animandoSalida)
        return;
    GroupButtonContainer *container = m_groupContainer;
    if (!container)
        return;
    m_animandoSalida = true;
    container->hideCloseButton();
    if (m_animationOUTParams && animated) {
        // The button can be deleted while the tween runs; the callback then finds a null pointer
        // and does nothing.
        QPointer<GroupButton> self = this;
        container->runTween(*m_animationOUTParams, m_durationAnimationOUT, [self] {
            if (self)
                self->removeGroupMedia();
        });
        return;
    }
    removeGroupMedia();
}

void GroupButton::removeGroupMedia()
{
    GroupButtonContainer *container = m_groupContainer;
    if (!container)
        return;
    // The kind of media is read before removeMedia, so the answer does not depend on what that
    // call leaves in the container.
    const bool nativeVideo = qobject_cast<VideoAndroidExtensionVisualElement *>(container->media.data());
    container->removeMedia();
    if (resource)
        Public::removeElementFromLayer(_refViewContainer, container, resource->capaPopUp());
    EventListeners::unlisten(container, GroupButtonContainer::CLOSE_GROUP, this);
    m_multimediaReady = false;
    // The displayObject is still set here, so the item cannot be opened a second time until
    // onVideoClosed clears it.
    if (nativeVideo)
        return; // the overlay stays the item's until the video reports its close
    dropOverlay(container);
}

// Detaches the overlay from button, item and scene, then deletes it. The destroyed handler is cut
// first: deletion comes later, when the button may already have a new overlay whose state that
// handler would reset.
void GroupButton::dropOverlay(GroupButtonContainer *container)
{
    disconnect(container, &QObject::destroyed, this, nullptr);
    EventListeners::unlisten(container, GroupButtonContainer::GROUP_CONTAINER_MEDIA_READY, this);
    EventListeners::unlisten(container, GroupButtonContainer::CLOSE_GROUP, this);
    if (resource && resource->displayObject() == container)
        resource->setDisplayObject(nullptr);
    if (container->parentItem())
        container->setParentItem(nullptr);
    // Clearing the parent leaves an item in its scene as a top-level item, so it has to be removed
    // from there too.
    if (container->scene())
        container->scene()->removeItem(container);
    // This can run inside the container's own close event, so it must outlive the current call.
    container->deleteLater();
    if (m_groupContainer == container)
        m_groupContainer = nullptr;
}

void GroupButton::listenToVideo(PageComponent *video)
{
    m_video = video;
    EventListeners::listen(video, VideoAndroidExtensionEvent::VIDEO_CLOSE, this,
                           [this](BubblingEvent &) { onVideoClosed(); });
    for (const QString &type : {touchBegin, touchMove, touchEnd})
        EventListeners::listen(video, type, this, [this](BubblingEvent &e) { onTouch(e); });
}

void GroupButton::unlistenVideo()
{
    if (!m_video)
        return;
    for (const QString &type : {VideoAndroidExtensionEvent::VIDEO_CLOSE, touchBegin, touchMove, touchEnd})
        EventListeners::unlisten(m_video, type, this);
    m_video = nullptr;
}

// Reached in two ways. After remove has run, the call below returns at once and only the rest is
// cleaned up. When the video ends by itself, that call takes the overlay off its layer first. Both
// end with the overlay dropped and the item free to open again.
void GroupButton::onVideoClosed()
{
    // closed by itself while open: the overlay goes at once
    remove(false);
    unlistenVideo();
    m_animandoSalida = false;
    m_multimediaReady = false;
    if (GroupButtonContainer *container = m_groupContainer) {
        if (auto *video = container->media.data()) {
            container->media = nullptr;
            // The video's own event is still being handled, so its deletion waits for the event
            // loop.
            video->deleteLater();
        }
        dropOverlay(container);
    }
    if (resource)
        resource->setDisplayObject(nullptr);
}

// Finds what lies under a touch on the native video. The point is in window coordinates: with the
// viewport 40 below the window's top, (100, 240) becomes (100, 200) in the viewport. The scene
// lists items topmost first, so the first match is the foremost. Plain shapes, items that are not
// objects and the video itself are passed over.
QGraphicsObject *GroupButton::getForemostObjectUnder(const QPointF &stagePoint) const
{
    QGraphicsScene *s = scene();
    if (!s && m_groupContainer)
        s = m_groupContainer->scene();
    if (!s || s->views().isEmpty())
        return nullptr;
    QGraphicsView *view = s->views().constFirst();
    QWidget *viewport = view->viewport();
    const QPoint inViewport = viewport->mapFrom(viewport->window(), stagePoint.toPoint());
    const QList<QGraphicsItem *> under = s->items(view->mapToScene(inViewport));
    for (QGraphicsItem *item : under) {
        if (dynamic_cast<QAbstractGraphicsShapeItem *>(item))
            continue;
        QGraphicsObject *object = item->toGraphicsObject();
        if (!object || object == m_video)
            continue;
        return object;
    }
    return nullptr;
}

// Passes a touch on the video to the scene twice: as a touch event in the target's local
// coordinates, then as a mouse event on the viewport. Nothing is sent when no object lies under
// the point.
void GroupButton::onTouch(BubblingEvent &event)
{
    auto *touch = dynamic_cast<ExtensionTouchEvent *>(&event);
    if (!touch)
        return;
    const QPointF stage(touch->localX, touch->localY);
    QGraphicsObject *target = getForemostObjectUnder(stage);
    if (!target)
        return;
    // A target is returned only when its scene has a view, so the first view exists.
    QGraphicsView *view = target->scene()->views().constFirst();
    QWidget *viewport = view->viewport();
    const QPoint inViewport = viewport->mapFrom(viewport->window(), stage.toPoint());
    const QPointF local = target->mapFromScene(view->mapToScene(inViewport));
    ExtensionTouchEvent relayed(touch->type(), touch->touchPointID, local.x(), local.y());
    // A listener of the touch may delete the target; the mouse event is then left out.
    QPointer<QGraphicsObject> guard = target;
    EventListeners::dispatch(target, relayed);
    if (!guard)
        return;
    // the mouse events reach the elements under the point as a pointer would
    const QPointF global = viewport->mapToGlobal(QPointF(inViewport));
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent mouse(type, QPointF(inViewport), global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &mouse);
    };
    if (touch->type() == touchBegin)
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    else if (touch->type() == touchMove)
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    else if (touch->type() == touchEnd)
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); // press and release make the click
}

// Prepares the exit from the item's settings; without scaleOut, fadeOut and moveOut there is none
// and remove acts at once.
void GroupButton::createAnimationOUTParams(GroupButtonContainer *container)
{
    m_animationOUTParams.reset();
    m_durationAnimationOUT = 0;
    if (!resource)
        return;
    const SettingsElement s = resource->bounds();
    const QString scale = s.value(QLatin1String("scaleOut")), fade = s.value(QLatin1String("fadeOut")),
                  move = s.value(QLatin1String("moveOut"));
    if (scale.isEmpty() && fade.isEmpty() && move.isEmpty())
        return;
    GroupTween out;
    out.delay = seconds(s, "delayOut");
    if (scale == QLatin1String("ARRIBA"))
        out.values.insert(QStringLiteral("scaleY"), 0.0);
    else if (scale == QLatin1String("IZQUIERDA"))
        out.values.insert(QStringLiteral("scaleX"), 0.0);
    const double H = Public::heightScreenReference.get(), W = Public::widthScreenReference.get();
    // The exit carries on in the direction of the entrance with the same word: ARRIBA comes in
    // from the top and leaves past the bottom, DERECHA comes in from the right and leaves past the
    // left. An overlay 300 wide leaves to the left at groupX -300.
    if (move == QLatin1String("ARRIBA"))
        out.values.insert(QStringLiteral("groupY"), H);
    else if (move == QLatin1String("ABAJO"))
        out.values.insert(QStringLiteral("groupY"), -container->groupHeight());
    else if (move == QLatin1String("DERECHA"))
        out.values.insert(QStringLiteral("groupX"), -container->groupWidth());
    else if (move == QLatin1String("IZQUIERDA"))
        out.values.insert(QStringLiteral("groupX"), W);
    // Fading out needs the exact word FADE and goes to 0, whereas fadeIn holds a percentage. SWF
    // items do not fade in either direction.
    if (fade == QLatin1String("FADE") && !isType(resource, "SWF"))
        out.values.insert(QStringLiteral("opacity"), 0.0);
    m_animationOUTParams = out;
    m_durationAnimationOUT = seconds(s, "durationOut");
}

// Puts the container in its starting state and records the values the tween brings it to. The exit
// is prepared first, so an item without an entrance can still have one.
void GroupButton::createAnimationINParams(GroupButtonContainer *container)
{
    createAnimationOUTParams(container);
    container->hasAnimation = false;
    container->animationParams = {};
    container->animationDuration = 0;
    if (!resource)
        return;
    const SettingsElement s = resource->bounds();
    const QString scale = s.value(QLatin1String("scaleIn")), fade = s.value(QLatin1String("fadeIn")),
                  move = s.value(QLatin1String("moveIn")), rotation = s.value(QLatin1String("rotationIn"));
    if (scale.isEmpty() && fade.isEmpty() && move.isEmpty() && rotation.isEmpty())
        return;
    GroupTween in;
    in.delay = seconds(s, "delayIn");
    if (scale == QLatin1String("ARRIBA")) {
        container->setScaleY(0);
        in.values.insert(QStringLiteral("scaleY"), 1.0);
    } else if (scale == QLatin1String("IZQUIERDA")) {
        container->setScaleX(0);
        in.values.insert(QStringLiteral("scaleX"), 1.0);
    }
    const double H = Public::heightScreenReference.get(), W = Public::widthScreenReference.get();
    // Read before the moves below overwrite them: they are where the entrance ends. With a width
    // of 300 and a rest at 200, IZQUIERDA starts at -300 and runs to 200.
    const double restX = container->groupX(), restY = container->groupY();
    if (move == QLatin1String("ARRIBA")) {
        container->setGroupY(-container->groupHeight());
        in.values.insert(QStringLiteral("groupY"), restY);
    } else if (move == QLatin1String("ABAJO")) {
        container->setGroupY(H);
        in.values.insert(QStringLiteral("groupY"), restY);
    } else if (move == QLatin1String("DERECHA")) {
        container->setGroupX(W);
        in.values.insert(QStringLiteral("groupX"), restX);
    } else if (move == QLatin1String("IZQUIERDA")) {
        container->setGroupX(-container->groupWidth());
        in.values.insert(QStringLiteral("groupX"), restX);
    }
    if (!fade.isEmpty() && !isType(resource, "SWF")) {
        const double percent = RowText::readNumber(fade);
        container->setOpacity(0);
        // A fadeIn of 80 ends at an opacity of 0.8; text that gives no finite number ends fully
        // opaque.
        in.values.insert(QStringLiteral("opacity"), std::isfinite(percent) ? percent / 100 : 1.0);
    }
    const double degrees = RowText::readNumber(rotation);
    if (!rotation.isEmpty() && std::isfinite(degrees)) {
        // A rotationIn of 90 starts at -90 and turns to 0, so the overlay comes to rest upright.
        container->setRotation(-degrees);
        in.values.insert(QStringLiteral("rotation"), 0.0);
    }
    container->hasAnimation = true;
    container->animationParams = in;
    container->animationDuration = seconds(s, "durationIn");
}
