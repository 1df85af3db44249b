#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The text label of a "TEXT" item.
// Its behaviour comes with the page painter; these are the fields it is given.
class CustomLabel : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QString fontFamily;
    QString fontColor;
    int fontSize = 0;
    QString fontAlpha;
    QString text;
};
