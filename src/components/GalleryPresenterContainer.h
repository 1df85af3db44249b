#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class Resource;

// The gallery of a "PAGE_GAL" item; the item's children are the pictures.
class GalleryPresenterContainer : public PageComponent {
    Q_OBJECT
public:
    explicit GalleryPresenterContainer(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("GalleryPresenterContainer"));
    }

    QPointer<Resource> resource;
};
