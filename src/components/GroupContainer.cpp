#include "components/GroupContainer.h"

#include "com/Page.h"
#include "com/Resource.h"
#include "components/MultimediaGroup.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGroupContainer, "components.GroupContainer")

GroupContainer::GroupContainer(QGraphicsItem *parent) : PageComponent(parent), m_mainGroup(new MultimediaGroup(this))
{
    // the nested group relays no press: its own items do
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(QGraphicsItem::ItemHasNoContents);
}

// the nested page is a child object; the resources it paints belong to the group item
GroupContainer::~GroupContainer() = default;

void GroupContainer::creationComplete()
{
    if (!groupResource) {
        qCWarning(lcGroupContainer) << "group container without resource";
        return;
    }
    auto *page = new Page(this);
    page->setGroupPage(true);
    page->setNombre(groupResource->name());
    page->setViewContainer(m_mainGroup);
    // the nested page paints the item's own children; the order it gives
    // them stays on the item's list
    page->resourcesArr() = groupResource->resourcesArr();
    groupContainer = page;
    page->paintResources();
    groupResource->resourcesArr() = page->resourcesArr();
}

void GroupContainer::closeHTMLGroupResources()
{
    if (groupContainer)
        groupContainer->removeAllHTMLGroupResources();
}

void GroupContainer::removedFromParent()
{
    if (!groupContainer)
        return;
    groupContainer->removeAllHTMLGroupResources();
    groupContainer->reset();
}
