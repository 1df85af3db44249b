#include "components/ImageContainer.h"

#include "components/GraphicsBitmap.h"

ImageContainer::ImageContainer(QGraphicsItem *parent) : PageComponent(parent), m_img(new GraphicsBitmap)
{
    // only its picture draws: no cached bitmap of an empty rectangle at each paint
    setFlag(QGraphicsItem::ItemHasNoContents);
    setRelaysPresses(true);
}

ImageContainer::~ImageContainer()
{
    // a picture never inserted has no parent item
    if (m_img && !m_img->parentItem())
        delete m_img;
}

void ImageContainer::setImg(GraphicsBitmap *img)
{
    if (img == m_img)
        return;
    if (m_img)
        delete m_img.data();
    m_img = img;
    if (m_img && isInitialized())
        creationComplete();
}

void ImageContainer::creationComplete()
{
    // unsized by its creator, it fills its parent
    if (width() <= 0 && height() <= 0)
        if (auto *parent = dynamic_cast<PageComponent *>(parentItem()))
            setSize(parent->width(), parent->height());
    if (!m_img)
        return;
    m_img->setPos(0, 0);
    m_img->setSize(width(), height());
    const QList<QGraphicsItem *> children = childItems();
    m_img->setParentItem(this);
    if (!children.isEmpty() && children.constFirst() != m_img)
        m_img->stackBefore(children.constFirst());
}

void ImageContainer::removedFromParent()
{
    // the container empties itself
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children)
        delete child;
}

void ImageContainer::sizeChanged()
{
    if (m_img && m_img->parentItem() == this)
        m_img->setSize(width(), height());
}
