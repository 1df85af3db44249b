#pragma once

#include "components/PageComponent.h"

#include <QPointer>

// The modal popup frame of a "POPUP" item. Its frame is the item's scaled
// rectangle; the popUp* values are the scaled popup rectangle, plain values
// without change notification. The item's component lies at index 0 of target.
class PopupResource : public PageComponent {
    Q_OBJECT
    Q_PROPERTY(double popUpX MEMBER popUpX)
    Q_PROPERTY(double popUpY MEMBER popUpY)
    Q_PROPERTY(double popUpWidth MEMBER popUpWidth)
    Q_PROPERTY(double popUpHeight MEMBER popUpHeight)
public:
    explicit PopupResource(QGraphicsItem *parent = nullptr) : PageComponent(parent), target(new PageComponent(this))
    {
        setPlaceholder(QStringLiteral("PopupResource"));
    }

    // the content group
    QPointer<PageComponent> target;
    double popUpX = 0;
    double popUpY = 0;
    double popUpWidth = 0;
    double popUpHeight = 0;
    bool cerrarVisible = false;
    bool marcoVisible = false;

    // Takes the popup off the screen and dispatches "closePopup", also when it is not open.
    virtual void closePopUp() {}
};
