#include "components/GoToButton.h"

#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "components/IconTapArea.h"

#include <QGraphicsScene>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcGoToButton, "components.GoToButton")

GoToButton::GoToButton(QGraphicsItem *parent) : PageComponent(parent), m_buttonContainer(new IconTapArea(this))
{
    connect(m_buttonContainer, &IconTapArea::tapped, this, [this] {
        qCDebug(lcGoToButton) << "go to page" << (resource ? resource->url_mail() : QString());
        BubblingEvent event(GO_TO_PAGE, {}, true);
        EventListeners::dispatch(this, event);
    });
}

IconItem *GoToButton::img() const { return m_buttonContainer->icon(); }

int GoToButton::iconSide(double width, double height)
{
    const int w = int(std::trunc(width * 80 / 100));
    const int h = int(std::trunc(height * 80 / 100));
    return std::min(std::min(w, h), 45);
}

QVariant GoToButton::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneHasChanged && value.value<QGraphicsScene *>() && !m_initialized)
        initialize();
    return PageComponent::itemChange(change, value);
}

void GoToButton::initialize()
{
    m_initialized = true;
    realButtonWidth = realButtonHeight = iconSide(buttonWidth, buttonHeight);
    m_buttonContainer->setPos(buttonX, buttonY);
    m_buttonContainer->setSize(buttonWidth, buttonHeight);
    m_buttonContainer->setIconSide(realButtonWidth);
    if (resource && resource->transparent() == 1)
        img()->setOpacity(0);
    img()->setSource(imgSource);
}
