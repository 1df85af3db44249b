/*
 * Rebuilds the cover picture for a layout state, fits it to the group in a deferred layout pass,
 * and then announces completion with a bubbling event. State changes, size changes and the end of
 * a picture's loading lead to the same pass request, so the event is sent from one place.
 */
#include "components/ImageCoverGroup.h"

#include "com/core/BubblingEvent.h"
#include "components/GraphicsBitmap.h"

#include <QTimer>

ImageCoverGroup::ImageCoverGroup(QGraphicsItem *parent) : PageComponent(parent), m_inner(new PageComponent(this))
{
    setAcceptedMouseButtons(Qt::NoButton);
    m_inner->setAcceptedMouseButtons(Qt::NoButton);
}

void ImageCoverGroup::creationComplete() { setCurrentState(m_state); }

void ImageCoverGroup::setCurrentState(const QString &state)
{
    // Any other name counts as horizontal. The picture is rebuilt even for an unchanged state, so
    // a new imageSource takes effect with this call.
    m_state = state == STATE_VERTICAL ? STATE_VERTICAL : STATE_HORIZONTAL;
    if (m_picture)
        delete m_picture.data();
    auto *picture = new GraphicsBitmap;
    picture->setObjectName(m_state == STATE_VERTICAL ? QStringLiteral("imageVertical")
                                                     : QStringLiteral("imageHorizontal"));
    picture->setSmooth(true);
    picture->setSource(imageSource);
    // Listed before the new picture joins, so the first entry is an older sibling to stack it
    // behind.
    const QList<QGraphicsItem *> children = m_inner->childItems();
    picture->setParentItem(m_inner);
    if (!children.isEmpty())
        picture->stackBefore(children.constFirst());
    m_picture = picture;
    invalidateLayout();
}

void ImageCoverGroup::invalidateLayout()
{
    if (m_pending || !isInitialized())
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] { layoutPass(); });
}

void ImageCoverGroup::layoutPass()
{
    // Cleared first, so that a request made during the pass can schedule another.
    m_pending = false;
    m_inner->setSize(width(), height());
    if (m_picture)
        m_picture->setSize(width(), height());
    if (m_picture && m_picture->isLoading()) {
        // complete once the picture decoded ahead is there to be drawn
        disconnect(m_waitForPicture);
        // The end of loading asks for a fresh pass, which sizes the picture again and then
        // dispatches. Dropping the former connection above keeps a single wait, however many
        // passes run meanwhile.
        m_waitForPicture = connect(m_picture, &GraphicsBitmap::loaded, this, &ImageCoverGroup::invalidateLayout,
                                   Qt::SingleShotConnection);
        return;
    }
    BubblingEvent done(COVER_CREATION_COMPLETE, {}, true);
    EventListeners::dispatch(this, done);
}
