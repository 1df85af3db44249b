#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The nested group of a "PAGE_GRO" item.
// Its behaviour comes with the page painter; these are the fields it is given.
class GroupContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<Resource> groupResource;
    QPointer<Page> groupContainer;
};
