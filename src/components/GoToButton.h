#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The go-to-page button; the item's url_mail holds the idContent of the target page.
// Its behaviour comes with the page painter; these are the fields it is given.
class GoToButton : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QPointer<Resource> resource;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
};
