/*
 * Builds, tears down and zooms one slot of the pager. initiaizePage hangs a new picture under the
 * cover group; the picture's completion event starts the page's painting, and the ready event
 * coming up from the resource layers is turned into GRUPO_MULTIMEDIA_UPDATE_COMPLETE. Both
 * handlers drop their own listener first, so each step runs once per build. The item groups and
 * the zoom animations are made on demand, and their null pointers tell that they do not exist yet.
 * initiaizePage adds a picture without removing an earlier one, so removeAllResourcesAndCovers
 * comes first when a slot is reused.
 */
#include "com/PageRendererGroup.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "components/ImageCoverGroup.h"
#include "components/MultimediaGroup.h"
#include "util/MultimediaReadyEvent.h"

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

// The group that holds the page picture; presses on it are the slot's.
class PageCoverPressGroup : public PageComponent {
public:
    explicit PageCoverPressGroup(PageRendererGroup *slot, QGraphicsItem *parent) : PageComponent(parent), m_slot(slot)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // An accepted press makes this item the mouse grabber, so the matching release is
        // delivered here too.
        event->accept();
        relayPress(m_slot, ItemSelectEvent::ITEM_MOUSE_DOWN, event->scenePos());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        relayPress(m_slot, ItemSelectEvent::ITEM_MOUSE_UP, event->scenePos());
    }

private:
    // Borrowed: the slot is an ancestor of this item and deletes it with itself.
    PageRendererGroup *m_slot;
};

namespace {
const QColor kBackground(236, 236, 232);

// The background under the page picture; not drawn where an opaque picture
// covers it whole.
class PageBackground : public PageComponent {
public:
    PageBackground(PageRendererGroup *slot, QGraphicsItem *parent) : PageComponent(parent), m_slot(slot) {}
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        if (!coveredByPicture())
            painter->fillRect(boundingRect(), kBackground);
    }

private:
    bool coveredByPicture() const
    {
        ImageCoverGroup *cover = m_slot->cover();
        GraphicsBitmap *picture = cover ? cover->picture() : nullptr;
        if (!picture || !picture->coversWhole())
            return false;
        const QTransform own = sceneTransform();
        const QTransform theirs = picture->sceneTransform();
        // mapRect gives only the bounding box of a rotated or sheared shape, which could claim
        // corners the picture leaves bare. Translation and scaling keep the rectangle exact.
        if (own.type() > QTransform::TxScale || theirs.type() > QTransform::TxScale)
            return false;
        // Compared in scene coordinates, since the two items have different parents. A picture 700
        // wide over a background 768 wide, both from x = 0, does not contain it, so the background
        // is painted.
        return theirs.mapRect(picture->boundingRect()).contains(own.mapRect(boundingRect()));
    }

    PageRendererGroup *m_slot;
};
} // namespace

PageRendererGroup::PageRendererGroup(QGraphicsItem *parent)
    : PageComponent(parent), m_estado(Constants::PAGESTATE_NOT_INITIALIZED)
{
    setObjectName(QStringLiteral("PageRendererGroup"));
    // everything of the page lies in the zoom scroller, which clips to the
    // slot: a slot out of sight is skipped whole when the pager paints
    setFlag(ItemContainsChildrenInShape);
    // until its groups are made, presses on the slot are the cover group's
    setRelaysPresses(true);
}

// Makes the four items in one go, which is why testing the scroller is enough. The zoom group lies
// in the scroller and holds the background and then the cover group; siblings paint in the order
// they were added, so the picture comes out on top. The pointers are mutable so that const
// accessors can build on demand.
void PageRendererGroup::makeGroups() const
{
    if (m_zoomScroll)
        return;
    auto *self = const_cast<PageRendererGroup *>(this);
    m_zoomScroll = new PageComponent(self);
    m_zoomGroup = new PageComponent(m_zoomScroll);
    m_grupoFondo = new PageBackground(self, m_zoomGroup);
    m_grupoCover = new PageCoverPressGroup(self, m_zoomGroup);
    m_zoomScroll->setFlag(ItemClipsChildrenToShape);
    m_grupoFondo->setAcceptedMouseButtons(Qt::NoButton);
    m_grupoCover->setObjectName(QStringLiteral("grupoCover"));
    // The slot may have got its size before these items existed, and sizeChanged reaches only
    // those already made.
    for (PageComponent *c : {m_zoomScroll, m_zoomGroup, m_grupoFondo, m_grupoCover})
        c->setSize(width(), height());
    self->setRelaysPresses(false);
    // the background is drawn by the group from now on
    self->update();
}

PageComponent *PageRendererGroup::grupoCover() const
{
    makeGroups();
    return m_grupoCover;
}

PageComponent *PageRendererGroup::zoomGroup() const
{
    makeGroups();
    return m_zoomGroup;
}

MultimediaGroup *PageRendererGroup::grupoMultimedia() const
{
    if (!m_grupoMultimedia) {
        // The background and cover group must be in the zoom group first: added after them, the
        // layers stack above the picture, and they zoom along with it.
        makeGroups();
        m_grupoMultimedia = new MultimediaGroup(m_zoomGroup);
        m_grupoMultimedia->setObjectName(QStringLiteral("grupoMultimedia"));
    }
    return m_grupoMultimedia;
}

void PageRendererGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // a slot never built shows the page background the group would draw
    if (!m_grupoFondo)
        painter->fillRect(boundingRect(), kBackground);
}

PageRendererGroup::~PageRendererGroup()
{
    // The animations are children of the slot and outlive this destructor's body; stopped here,
    // they move nothing while the slot is taken apart. Both groups are made together, so one test
    // covers both.
    if (m_zoomIn) {
        m_zoomIn->stop();
        m_zoomOut->stop();
    }
}

void PageRendererGroup::makeZoomAnimations()
{
    // made on the first zoom: a catalog of hundreds of pages has a slot for
    // each, and few are ever zoomed
    if (m_zoomIn)
        return;
    // The animations need the zoom group as their target, and a slot may be zoomed before it was
    // ever built.
    makeGroups();
    m_zoomIn = new QParallelAnimationGroup(this);
    m_zoomOut = new QParallelAnimationGroup(this);
    m_scaleIn = new QPropertyAnimation(m_zoomGroup, "scale", m_zoomIn);
    m_scaleOut = new QPropertyAnimation(m_zoomGroup, "scale", m_zoomOut);
    m_animateHorizontalPositionIN = new QPropertyAnimation(m_zoomGroup, "x", m_zoomIn);
    m_animateVerticalPositionIN = new QPropertyAnimation(m_zoomGroup, "y", m_zoomIn);
    m_animateScrollPosition = new QPropertyAnimation(m_zoomGroup, "pos", m_zoomOut);
    for (QPropertyAnimation *a :
         {m_scaleIn, m_scaleOut, m_animateHorizontalPositionIN, m_animateVerticalPositionIN, m_animateScrollPosition})
        a->setEasingCurve(QEasingCurve::InOutSine);
    m_zoomIn->addAnimation(m_scaleIn);
    m_zoomIn->addAnimation(m_animateHorizontalPositionIN);
    m_zoomIn->addAnimation(m_animateVerticalPositionIN);
    m_zoomOut->addAnimation(m_scaleOut);
    m_zoomOut->addAnimation(m_animateScrollPosition);
    connect(m_zoomIn, &QAbstractAnimation::finished, this, &PageRendererGroup::zoomEnded);
    connect(m_zoomOut, &QAbstractAnimation::finished, this, &PageRendererGroup::zoomEnded);
}

void PageRendererGroup::sizeChanged()
{
    // Without groups there is nothing to resize; makeGroups copies the slot's size later. The
    // cover is tested apart because it comes and goes with each build, while the groups stay.
    if (m_zoomScroll)
        for (PageComponent *c : {m_zoomScroll, m_zoomGroup, m_grupoFondo, m_grupoCover})
            c->setSize(width(), height());
    if (m_cover)
        m_cover->setSize(width(), height());
}

void PageRendererGroup::initiaizePage(Page *page)
{
    m_zoomState = Constants::ZOOM_STATE_OUT;
    m_estado = Constants::PAGESTATE_INITIALIZED;
    // Taking the old listeners off first keeps a single handler per event when the slot is built
    // again.
    EventListeners::unlisten(this, ImageCoverGroup::COVER_CREATION_COMPLETE, this);
    EventListeners::unlisten(this, MultimediaReadyEvent::MULTIMEDIA_READY, this);
    EventListeners::unlisten(this, MultimediaItemNotificationEvent::NOTIFICATION_EVENT, this);
    EventListeners::listen(this, ImageCoverGroup::COVER_CREATION_COMPLETE, this,
                           [this](BubblingEvent &) { coverCompleted(); });
    EventListeners::listen(this, MultimediaItemNotificationEvent::NOTIFICATION_EVENT, this,
                           [this](BubblingEvent &e) { notification(e); });
    m_page = page;
    emit pageChanged();
    // The page needs its group before the cover completes, since paintResources does nothing
    // without one.
    if (page)
        page->setViewContainer(grupoMultimedia());
    auto *cover = new ImageCoverGroup;
    // Without a page the slot still gets a cover, with an empty source, and coverCompleted then
    // paints nothing.
    cover->imageSource = page ? page->pathContent() : QString();
    cover->setSize(width(), height());
    m_cover = cover;
    // Last, because the cover joins the item tree here: by now its source and size, m_cover and
    // the completion listener are all in place.
    cover->setParentItem(grupoCover());
}

void PageRendererGroup::coverCompleted()
{
    // later layout passes of the cover paint nothing again
    EventListeners::unlisten(this, ImageCoverGroup::COVER_CREATION_COMPLETE, this);
    // paintResources reports this event, so the listener has to be there before the call below.
    EventListeners::listen(this, MultimediaReadyEvent::MULTIMEDIA_READY, this,
                           [this](BubblingEvent &) { multimediaReady(); });
    if (m_page)
        m_page->paintResources();
}

void PageRendererGroup::multimediaReady()
{
    EventListeners::unlisten(this, MultimediaReadyEvent::MULTIMEDIA_READY, this);
    BubblingEvent done(GRUPO_MULTIMEDIA_UPDATE_COMPLETE);
    EventListeners::dispatch(this, done);
}

void PageRendererGroup::removeAllResourcesAndCovers()
{
    // a build still under way ends here too
    EventListeners::unlisten(this, ImageCoverGroup::COVER_CREATION_COMPLETE, this);
    EventListeners::unlisten(this, MultimediaReadyEvent::MULTIMEDIA_READY, this);
    // m_page is a QPointer: it is null for an unbuilt slot and also for a page deleted meanwhile.
    // The picture and the layers are cleared in either case.
    if (m_page)
        m_page->reset();
    // Reads the member instead of calling grupoCover(), so tearing down a slot that was never
    // built makes no groups. childItems() returns a list of its own, which the loop can use while
    // it takes the items off their parent.
    const QList<QGraphicsItem *> covers = m_grupoCover ? m_grupoCover->childItems() : QList<QGraphicsItem *>();
    for (QGraphicsItem *c : covers) {
        c->setParentItem(nullptr);
        // An item without a parent stays in the scene as a top-level item, so it has to be removed
        // from there as well.
        if (QGraphicsScene *scene = c->scene())
            scene->removeItem(c);
        // Deferred deletion lets a handler of the item that is still running finish first. Plain
        // graphics items have no such means and are deleted at once.
        if (QGraphicsObject *o = c->toGraphicsObject())
            o->deleteLater();
        else
            delete c;
    }
    if (m_grupoMultimedia)
        m_grupoMultimedia->removeAllLayersElements();
    m_page = nullptr;
    emit pageChanged();
    m_estado = Constants::PAGESTATE_NOT_INITIALIZED;
    // Sent after the fields are cleared: a listener finds page() null and estado() not
    // initialized.
    BubblingEvent removed(ALL_MULTIMEDIA_REMOVED);
    EventListeners::dispatch(this, removed);
    EventListeners::unlisten(this, MultimediaItemNotificationEvent::NOTIFICATION_EVENT, this);
}

void PageRendererGroup::closeHTMLGroupResources()
{
    if (m_estado != Constants::PAGESTATE_INITIALIZED || !m_page)
        return;
    m_page->removeAllHTMLGroupResources();
    m_page->removeAllPopUps();
}

void PageRendererGroup::closeGroupResources()
{
    if (m_page)
        m_page->removeAllGroupResources();
}

void PageRendererGroup::closeGroupResourcesRepeatAnimation()
{
    if (m_page)
        m_page->removeAllGroupResourcesRepeatAnimation();
}

void PageRendererGroup::removeAllCloseOutsideGroupResources()
{
    if (m_page)
        m_page->removeAllCloseOutsideGroupResources();
}

void PageRendererGroup::notificarPaginaVisible(bool pageChanged)
{
    if (m_page)
        m_page->notificarPaginaVisible(pageChanged);
}

// Opening and closing share this record, which takes the slot's own numeroPagina. The click
// records in notification() take the number from the page instead.
StatisticsRecord PageRendererGroup::pageRecord() const
{
    return StatisticsRecord::forPage(Public::catalogCurrent.get(), m_page, numeroPagina);
}

void PageRendererGroup::statisticsOpenPage() { StatisticsHelper::openPage(pageRecord()); }

void PageRendererGroup::statisticsClosePage() { StatisticsHelper::closePage(pageRecord()); }

void PageRendererGroup::notification(BubblingEvent &event)
{
    auto *click = dynamic_cast<MultimediaItemNotificationEvent *>(&event);
    if (!m_page || !click)
        return;
    // The record is completed inside the event itself, so a handler that gets the event after this
    // one sees the page data too.
    click->statisticEvent.setPage(m_page->nombre(), m_page->numeroPagina());
    StatisticsHelper::clickItem(click->statisticEvent);
}

bool PageRendererGroup::isZooming() const
{
    // m_zoomOut is made together with m_zoomIn, so this null test guards both.
    return m_zoomIn
           && (m_zoomIn->state() == QAbstractAnimation::Running || m_zoomOut->state() == QAbstractAnimation::Running);
}

void PageRendererGroup::changeZoomStateToPoint(double x, double y)
{
    // m_zoomState changes only when a zoom has ended, so a second tap during the animation would
    // start the same direction again.
    if (isZooming())
        return;
    makeZoomAnimations();
    const double scale = m_zoomGroup->scale(); // made with the animations
    if (m_zoomState == Constants::ZOOM_STATE_OUT) {
        m_scaleIn->setStartValue(scale);
        m_scaleIn->setEndValue(2.0);
        // the scroll position the zoom moves to, as an offset of the content
        m_animateHorizontalPositionIN->setStartValue(m_zoomGroup->x());
        // A quarter of the reference width is the point that needs no shift: with a width of 1024,
        // x = 256 gives 0 and x = 600 gives -(600 - 256) = -344. The vertical offset works alike
        // with the height.
        m_animateHorizontalPositionIN->setEndValue(-(x - Public::widthScreenReference.get() / 4));
        m_animateVerticalPositionIN->setStartValue(m_zoomGroup->y());
        m_animateVerticalPositionIN->setEndValue(-(y - Public::heightScreenReference.get() / 4));
        // Set at each start rather than when the animations are made, so a changed zoomDuration
        // applies from the next zoom on.
        for (QPropertyAnimation *a : {m_scaleIn, m_animateHorizontalPositionIN, m_animateVerticalPositionIN})
            a->setDuration(zoomDuration);
        m_zoomIn->start();
    } else {
        // Zooming out ignores x and y: it goes from the current scale and place back to scale 1 at
        // the origin.
        m_scaleOut->setStartValue(scale);
        m_scaleOut->setEndValue(1.0);
        m_animateScrollPosition->setStartValue(m_zoomGroup->pos());
        m_animateScrollPosition->setEndValue(QPointF(0, 0));
        for (QPropertyAnimation *a : {m_scaleOut, m_animateScrollPosition})
            a->setDuration(zoomDuration);
        m_zoomOut->start();
    }
}

void PageRendererGroup::zoomEnded()
{
    // Both animation groups end here, so the new state is simply the opposite of the old one. It
    // is switched before the event goes out, so that listeners read the new state from
    // zoomState().
    m_zoomState = m_zoomState == Constants::ZOOM_STATE_OUT ? Constants::ZOOM_STATE_IN : Constants::ZOOM_STATE_OUT;
    BubblingEvent end(ZOOM_EFFECT_END, {}, true);
    EventListeners::dispatch(this, end);
}
