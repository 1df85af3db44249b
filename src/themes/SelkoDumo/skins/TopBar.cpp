/*
 * Paints an SVG stretched over the whole widget and lets mouse events pass through.
 */
#include "themes/SelkoDumo/skins/TopBar.h"

#include <QPainter>
#include <QSvgRenderer>

namespace themes::SelkoDumo {

TopBar::TopBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TopBar::paintEvent(QPaintEvent *)
{
    // Parsed once, at the first paint, and shared by all instances.
    static QSvgRenderer renderer(SOURCE);
    QPainter p(this);
    renderer.render(&p, QRectF(rect()));
}

} // namespace themes::SelkoDumo
