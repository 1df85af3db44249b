#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class Resource;

// The go-to-page button; the item's url_mail holds the idContent of the
// target page. Its face lies at the button rectangle.
class GoToButton : public PageComponent {
    Q_OBJECT
public:
    explicit GoToButton(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("GoToButton"));
    }

    QPointer<Resource> resource;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;

    QRectF boundingRect() const override { return {buttonX, buttonY, buttonWidth, buttonHeight}; }
};
