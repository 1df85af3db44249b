#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class PopupResource;
class Resource;

// The button of a "POPUP" item; a tap opens its popup. It owns the popup.
// Its face lies at the button rectangle.
class LinkResource : public PageComponent {
    Q_OBJECT
public:
    explicit LinkResource(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("LinkResource"));
    }

    QPointer<Resource> resource;
    QPointer<PopupResource> popup;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;

    QRectF boundingRect() const override { return {buttonX, buttonY, buttonWidth, buttonHeight}; }
};
