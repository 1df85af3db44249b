#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The component of an "IMAGE" item.
// Its behaviour comes with the page painter; these are the fields it is given.
class ImageContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QImage img;
    QPointer<Resource> resource;
};
