#include "views/StartViews.h"

#include "com/Constants.h"
#include "views/CatalogContentView.h"
#include "views/DocumentContentView.h"
#include "views/QzmAutologinConfigView.h"
#include "views/SingleCatalogConfigView.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

void registerStartViews()
{
    ViewNavigator::registerView(qorvaneSyncMobConfiguracion::NAME, [] { return new qorvaneSyncMobConfiguracion; });
    ViewNavigator::registerView(QzmAutologinConfigView::NAME, [] { return new QzmAutologinConfigView; });
    ViewNavigator::registerView(SingleCatalogConfigView::NAME, [] { return new SingleCatalogConfigView; });
    ViewNavigator::registerView(qorvanePlayerCatalogsHomeView::NAME, [] { return new qorvanePlayerCatalogsHomeView; });
    ViewNavigator::registerView(CatalogContentView::NAME, [] { return new CatalogContentView; });
    ViewNavigator::registerView(DocumentContentView::NAME, [] { return new DocumentContentView; });
}

QString firstViewFor(const QString &tipoAcceso)
{
    if (tipoAcceso == Constants::STARTMODE_CATALOG)
        return SingleCatalogConfigView::NAME;
    if (tipoAcceso == Constants::STARTMODE_AUTOLOGIN)
        return QzmAutologinConfigView::NAME;
    return qorvaneSyncMobConfiguracion::NAME;
}
