/*
 * Turns a tap on an icon area into a request to change page. The constructor wires the tap area's
 * signals: presses and releases are relayed from the button itself, a tap becomes a bubbling
 * event. Position, size and picture reach the area once, in creationComplete, so the public fields
 * must be set before that.
 */
#include "components/GoToButton.h"

#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "components/IconTapArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcGoToButton, "components.GoToButton")

GoToButton::GoToButton(QGraphicsItem *parent) : PageComponent(parent), m_buttonContainer(new IconTapArea(this))
{
    // only its icon draws: no cached bitmap of an empty rectangle at each paint
    setFlag(QGraphicsItem::ItemHasNoContents);
    setRelaysPresses(true);
    connect(m_buttonContainer, &IconTapArea::pressed, this, [this](QGraphicsSceneMouseEvent *event) {
        relayPress(this, ItemSelectEvent::ITEM_MOUSE_DOWN, event->scenePos());
    });
    connect(m_buttonContainer, &IconTapArea::released, this, [this](QGraphicsSceneMouseEvent *event) {
        relayPress(this, ItemSelectEvent::ITEM_MOUSE_UP, event->scenePos());
    });
    connect(m_buttonContainer, &IconTapArea::tapped, this, [this] {
        qCDebug(lcGoToButton) << "go to page" << (resource ? resource->url_mail() : QString());
        BubblingEvent event(GO_TO_PAGE, {}, true);
        EventListeners::dispatch(this, event);
    });
}

IconItem *GoToButton::img() const { return m_buttonContainer->icon(); }

int GoToButton::iconSide(double width, double height)
{
    // A 50 x 30 button gives 40 and 24, so a side of 24; a 100 x 90 one gives 80 and 72, which the
    // cap brings down to 45.
    const int w = int(std::trunc(width * 80 / 100));
    const int h = int(std::trunc(height * 80 / 100));
    return std::min(std::min(w, h), 45);
}

void GoToButton::creationComplete()
{
    realButtonWidth = realButtonHeight = iconSide(buttonWidth, buttonHeight);
    m_buttonContainer->setPos(buttonX, buttonY);
    m_buttonContainer->setSize(buttonWidth, buttonHeight);
    m_buttonContainer->setIconSide(realButtonWidth);
    // Only the icon turns fully transparent; the tap area keeps its own opacity and size.
    if (resource && resource->transparent() == 1)
        img()->setOpacity(0);
    img()->setSource(imgSource);
}
