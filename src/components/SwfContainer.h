#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The SWF movie component.
// Its behaviour comes with the page painter; these are the fields it is given.
class SwfContainer : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<Resource> resource;
    QPointer<QObject> swfLoader;
};
