#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class MultimediaGroup;
class Resource;

// The button of a "GROUPS" item; it opens the item's content in the layer
// capaPopUp of _refViewContainer. Its face lies at the button rectangle.
class GroupButton : public PageComponent {
    Q_OBJECT
public:
    static inline const QString CLOSE_GROUP_ASOCIATES_RESOURCES = QStringLiteral("closeGroupAsociatesResources");

    explicit GroupButton(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("GroupButton"));
    }

    QPointer<Resource> resource;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
    QPointer<MultimediaGroup> _refViewContainer;

    // Opens the item's content; with content open already, only opens the group-click gate again.
    virtual void createAndOperResource() {}
    // Closes the open content; nothing when none is open, not yet ready or closing.
    bool offersRemove() const override { return true; }
    void remove(bool animated = true) override { Q_UNUSED(animated) }

    QRectF boundingRect() const override { return {buttonX, buttonY, buttonWidth, buttonHeight}; }
};
