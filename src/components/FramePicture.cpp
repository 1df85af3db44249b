/*
 * Stretches an SVG over the item's rectangle without keeping its proportions; setSize announces
 * the change before storing it, since the scene's index relies on the old bounds.
 */
#include "components/FramePicture.h"

#include <QPainter>

FramePicture::FramePicture(const QString &svgFile, QGraphicsItem *parent) : QGraphicsObject(parent), m_renderer(svgFile)
{
}

void FramePicture::setSize(double w, double h)
{
    prepareGeometryChange();
    m_size = {w, h};
}

void FramePicture::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.isEmpty() || !m_renderer.isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer.render(painter, boundingRect());
}
