#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The page picture of a page slot; layout states "horizontal" and "vertical".
// Its behaviour comes with the page painter; these are the fields it is given.
class ImageCoverGroup : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QString imageSource;
    QString currentState = QStringLiteral("horizontal");
};
