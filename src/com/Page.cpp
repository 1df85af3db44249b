#include "com/Page.h"

#include "com/Resource.h"

Page::Page(QObject *parent) : QObject(parent)
{
    m_idx = std::numeric_limits<double>::quiet_NaN();
    m_numeroPagina = std::numeric_limits<double>::quiet_NaN();
    m_timerTransiciones.setInterval(100);
    m_timerTransiciones.setSingleShot(true);
}

Page::~Page() = default;

void Page::addResource(Resource *resource)
{
    resource->setParent(this);
    m_resourcesArr.append(resource);
    m_resourceMap.insert(resource->idContent(), resource);
}
