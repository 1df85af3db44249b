#pragma once

#include "components/GraphicsBitmap.h"
#include "components/PageComponent.h"

#include <QPointer>

class Resource;

// The component of an "IMAGE" item: its picture at 100 % of its size; it
// fills its parent unless its creator sizes it. Presses and releases are relayed.
class ImageContainer : public PageComponent {
    Q_OBJECT
public:
    explicit ImageContainer(QGraphicsItem *parent = nullptr);
    ~ImageContainer() override;

    // The picture; the container owns it. Replacing it drops the former one.
    GraphicsBitmap *img() const { return m_img; }
    void setImg(GraphicsBitmap *img);

    QPointer<Resource> resource;

protected:
    void creationComplete() override;
    void removedFromParent() override;
    void sizeChanged() override;

private:
    QPointer<GraphicsBitmap> m_img;
};
