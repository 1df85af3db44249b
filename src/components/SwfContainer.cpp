/*
 * Holds a movie loader made at construction, which joins the scene only in creationComplete and
 * can go early through unloadAndStop; the guarded pointer then reads null, so later resizes skip
 * it.
 */
#include "components/SwfContainer.h"

#include "platform/widgets/MovieLoaderElement.h"

SwfContainer::SwfContainer(QGraphicsItem *parent) : PageComponent(parent), m_swfLoader(new MovieLoaderElement)
{
    setRelaysPresses(true);
}

SwfContainer::~SwfContainer()
{
    // Before creationComplete the loader has no parent item to delete it.
    if (m_swfLoader && !m_swfLoader->parentItem())
        delete m_swfLoader;
}

void SwfContainer::creationComplete()
{
    if (!m_swfLoader)
        return;
    m_swfLoader->scaleContent = true;
    m_swfLoader->autoLoad = true;
    m_swfLoader->setPos(0, 0);
    m_swfLoader->setSize(width(), height());
    // Taken before the loader joins, so its first entry is an older sibling.
    const QList<QGraphicsItem *> children = childItems();
    m_swfLoader->setParentItem(this);
    if (!children.isEmpty() && children.constFirst() != m_swfLoader)
        m_swfLoader->stackBefore(children.constFirst());
}

void SwfContainer::sizeChanged()
{
    if (m_swfLoader)
        m_swfLoader->setSize(width(), height());
}

void SwfContainer::unloadAndStop()
{
    if (!m_swfLoader)
        return;
    m_swfLoader->unloadAndStop();
    delete m_swfLoader.data();
}
