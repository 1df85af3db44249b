#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class PopupResource;
class Resource;
class ResourceButtonFace;

// The button of a "POPUP" item; it owns its popup frame. Its face lies at the
// button rectangle. A tap records the click (statistics on), then hands a
// full-screen item's file to the document view or opens the frame, placed in
// stage coordinates, and gives the element inside it its place on the
// screen. When the frame closes, the element releases what it shows on the
// screen. Requests from the frame's items bubble to the page through the link.
class LinkResource : public PageComponent {
    Q_OBJECT
public:
    explicit LinkResource(QGraphicsItem *parent = nullptr);
    ~LinkResource() override;

    // Set by the page before the link is added to its layer.
    QPointer<Resource> resource;
    QPointer<PopupResource> popup;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;

    ResourceButtonFace *face() const { return m_face; }

    // Places the opened frame and its element; once per opening.
    void cCompletePopup_Handler();
    // Releases what the frame's element holds on the screen.
    void closePopupHandler();
    // The tap on the face.
    void img_clickHandler();

    QRectF boundingRect() const override { return {buttonX, buttonY, buttonWidth, buttonHeight}; }

protected:
    void creationComplete() override;
    void removedFromParent() override;

private:
    void openFullScreen();
    PageComponent *element() const;

    ResourceButtonFace *m_face;
};
