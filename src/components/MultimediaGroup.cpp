/*
 * Holds a page's elements in five stacked layers that are children of the group. No z values are
 * set here, so the order in which the layers are made decides which is drawn in front. Lookup by
 * key, listing and emptying all work on these same five objects, which stay in place when their
 * elements go.
 */
#include "components/MultimediaGroup.h"

#include "com/ui/GraphicsBubbling.h"

#include <QGraphicsScene>

// C++ initialises the layers in the order of their declaration in the class, so reordering those
// fields would restack the page.
MultimediaGroup::MultimediaGroup(QGraphicsItem *parent)
    : QGraphicsObject(parent), capaFondo(new MultimediaLayer(this)), capaMedioMenos(new MultimediaLayer(this)),
      capaMedio(new MultimediaLayer(this)), capaMedioMas(new MultimediaLayer(this)),
      capaAdelante(new MultimediaLayer(this))
{
    setFlag(QGraphicsItem::ItemHasNoContents);
    capaFondo->setObjectName(QStringLiteral("capaFondo"));
    capaMedioMenos->setObjectName(QStringLiteral("capaMedioMenos"));
    capaMedio->setObjectName(QStringLiteral("capaMedio"));
    capaMedioMas->setObjectName(QStringLiteral("capaMedioMas"));
    capaAdelante->setObjectName(QStringLiteral("capaAdelante"));
    for (MultimediaLayer *l : {capaFondo, capaMedioMenos, capaMedio, capaMedioMas, capaAdelante})
        l->setFlag(QGraphicsItem::ItemHasNoContents);
    installGraphicsBubbling();
}

MultimediaLayer *MultimediaGroup::layer(const QString &key) const
{
    if (key == QLatin1String("-2"))
        return capaFondo;
    if (key == QLatin1String("-1"))
        return capaMedioMenos;
    if (key == QLatin1String("0"))
        return capaMedio;
    if (key == QLatin1String("1"))
        return capaMedioMas;
    if (key == QLatin1String("2"))
        return capaAdelante;
    return nullptr;
}

QList<MultimediaLayer *> MultimediaGroup::layers() const
{
    return {capaFondo, capaMedioMenos, capaMedio, capaMedioMas, capaAdelante};
}

void MultimediaGroup::removeAllLayersElements()
{
    for (MultimediaLayer *l : layers()) {
        // The list is a copy, so taking elements off the layer does not disturb the loop.
        const QList<QGraphicsItem *> elements = l->childItems();
        for (QGraphicsItem *e : elements) {
            // An item without a parent stays in its scene as a top-level item, so it must also
            // leave the scene or it would still be drawn until its deletion.
            e->setParentItem(nullptr);
            if (QGraphicsScene *scene = e->scene())
                scene->removeItem(e);
            // objects go later: the removal may come from one of their own handlers
            if (QGraphicsObject *o = e->toGraphicsObject())
                o->deleteLater();
            else
                delete e;
        }
    }
}
