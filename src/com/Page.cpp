/*
 * Starts a page without order or number, takes ownership of its resources through Qt parenting,
 * and makes the transition timer on demand.
 */
#include "com/Page.h"

#include "com/Resource.h"

#include <QTimer>

Page::Page(QObject *parent) : QObject(parent)
{
    // NaN means not set; it differs even from itself, so test with std::isnan.
    m_idx = std::numeric_limits<double>::quiet_NaN();
    m_numeroPagina = std::numeric_limits<double>::quiet_NaN();
}

QTimer &Page::timerTransiciones()
{
    if (!m_timerTransiciones) {
        m_timerTransiciones = new QTimer(this);
        m_timerTransiciones->setInterval(100);
        m_timerTransiciones->setSingleShot(true);
    }
    return *m_timerTransiciones;
}

Page::~Page() = default;

void Page::addResource(Resource *resource)
{
    resource->setParent(this);
    m_resourcesArr.append(resource);
}

Resource *Page::getResource(const QString &idContent) const
{
    // Backwards, so of two resources with one id the later wins.
    for (auto it = m_resourcesArr.crbegin(); it != m_resourcesArr.crend(); ++it)
        if ((*it)->idContent() == idContent)
            return *it;
    return nullptr;
}
