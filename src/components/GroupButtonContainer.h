#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The container of a group button's opened content.
// Its behaviour comes with the page painter; these are the fields it is given.
class GroupButtonContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<QGraphicsObject> media;
};
