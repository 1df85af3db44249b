#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The slider of a "PAGE_SLI" item; the item's children are the slides.
// Its behaviour comes with the page painter; these are the fields it is given.
class SliderContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<Resource> resource;
};
