#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// A group wrapping a native web view for a video, a web page or a PDF.
// Its behaviour comes with the page painter; these are the fields it is given.
class ViewerUrl : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QString showMode;
};
