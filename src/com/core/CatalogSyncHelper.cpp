/*
 * Passes each request for a catalog's content on to the shared TaskObject routines, supplying the
 * database call or the sync arguments.
 */
#include "com/core/CatalogSyncHelper.h"

#include "com/databases/sqlite/DataBaseHelper.h"

CatalogSyncHelper::CatalogSyncHelper(QObject *parent) : TaskObject(true, parent) {}

void CatalogSyncHelper::descargarActualizarCatalogo(const QString &idScheduler, const QString &idCatalogo)
{
    // No content filter and no extra files are given here, whereas CatalogUpdaterHelper passes
    // both.
    runContentSync(idScheduler, idCatalogo, QString(), {}, true);
}

void CatalogSyncHelper::selectContenidoCatalogo(const QString &idScheduler)
{
    answerRows([&](DataBaseHelper &db) { db.selectContenidoCatalogo(idScheduler); });
}

void CatalogSyncHelper::desactivarCatalogo(const QString &idScheduler)
{
    answerWrite([&](DataBaseHelper &db) { db.desactivarCatalogo(idScheduler); });
}
