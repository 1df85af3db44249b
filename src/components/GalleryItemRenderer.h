#pragma once

#include "components/PageComponent.h"

#include <QString>

class GraphicsBitmap;

// One thumbnail of a gallery: the child's picture at the thumbnail's size.
// Its orden is the child's place among the sorted children and the index
// of its full-size picture in the gallery's strip.
class GalleryItemRenderer : public PageComponent {
    Q_OBJECT
public:
    explicit GalleryItemRenderer(QGraphicsItem *parent = nullptr);

    GraphicsBitmap *imagenThumb() const { return m_imagenThumb; }
    int orden = 0;
    // the child's idContent
    QString id() const { return objectName(); }
    void setId(const QString &id) { setObjectName(id); }

    // A tap on the thumbnail.
    void click() { emit clicked(this); }

signals:
    void clicked(GalleryItemRenderer *item);

protected:
    void sizeChanged() override;
    void removedFromParent() override;

private:
    GraphicsBitmap *m_imagenThumb;
};
