/*
 * Fills a row widget with a single catalog card, without margins, and passes the row's item on to
 * it.
 */
#include "com/renderer/CatalogItemRenderer.h"

#include "com/Catalog.h"
#include "com/ZovCatalog.h"

#include <QVBoxLayout>

CatalogItemRenderer::CatalogItemRenderer(QWidget *parent) : QWidget(parent), m_card(new ZovCatalog(this))
{
    setObjectName(QStringLiteral("CatalogItemRenderer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}

void CatalogItemRenderer::setData(QObject *item)
{
    // Kept as given even when it is no Catalog; the QPointer turns null once the item is
    // destroyed.
    m_item = item;
    m_card->setCatalog(qobject_cast<Catalog *>(item));
}
