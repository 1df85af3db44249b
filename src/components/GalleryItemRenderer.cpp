#include "components/GalleryItemRenderer.h"

#include "components/GraphicsBitmap.h"

GalleryItemRenderer::GalleryItemRenderer(QGraphicsItem *parent)
    : PageComponent(parent), m_imagenThumb(new GraphicsBitmap(this))
{
    // taps come from the gallery's page scroller, which tells a tap from a drag
    setAcceptedMouseButtons(Qt::NoButton);
    m_imagenThumb->setSmooth(true);
}

void GalleryItemRenderer::sizeChanged()
{
    if (m_imagenThumb)
        m_imagenThumb->setSize(width(), height());
}

void GalleryItemRenderer::removedFromParent()
{
    const QList<QGraphicsItem *> children = childItems();
    m_imagenThumb = nullptr;
    for (QGraphicsItem *child : children)
        delete child;
}
