#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The gallery of a "PAGE_GAL" item; the item's children are the pictures.
// Its behaviour comes with the page painter; these are the fields it is given.
class GalleryPresenterContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<Resource> resource;
};
