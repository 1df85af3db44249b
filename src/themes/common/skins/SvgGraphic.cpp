/*
 * The renderer, a child of the widget, draws at each paint straight into the current rectangle;
 * the view box serves only as the size hint.
 */
#include "themes/common/skins/SvgGraphic.h"

#include <QPainter>
#include <QSvgRenderer>

namespace themes {

SvgGraphic::SvgGraphic(const QString &source, QSize viewBox, QWidget *parent)
    : QWidget(parent), m_renderer(new QSvgRenderer(source, this)), m_viewBox(viewBox)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SvgGraphic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_renderer->render(&p, QRectF(rect()));
}

} // namespace themes
