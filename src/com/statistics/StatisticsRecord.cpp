/*
 * Builds statistics records from catalog objects. The three factories all go through make, which
 * adds date and station, and then fill in what is particular to a page or an item; null objects
 * are accepted and leave their fields empty.
 */
#include "com/statistics/StatisticsRecord.h"

#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"

StatisticsRecord StatisticsRecord::make(const Catalog *catalog, const QString &idContent, const QString &pathContent)
{
    StatisticsRecord r;
    r.date = QDateTime::currentDateTime();
    r.idContent = idContent;
    r.pathContent = pathContent;
    if (catalog) {
        r.idPlaylist = catalog->idScheduler();
        r.nombreCatalog = catalog->nombre();
    }
    r.nombreStation = Configuracion::getTerminal();
    return r;
}

StatisticsRecord StatisticsRecord::forCatalog(const Catalog *catalog)
{
    // Without a catalog the record still carries the date and the station.
    return catalog ? make(catalog, catalog->idCatalogo(), catalog->fileName()) : make(nullptr, {}, {});
}

StatisticsRecord StatisticsRecord::forPage(const Catalog *catalog, const Page *page, double orden)
{
    StatisticsRecord r = page ? make(catalog, page->idContent(), page->fileName()) : make(catalog, {}, {});
    r.nombrePage = page ? page->nombre() : QString();
    // Set even when page is null, so the position can be there without a name.
    r.ordenPage = orden;
    return r;
}

StatisticsRecord StatisticsRecord::forItem(const Catalog *catalog, const Resource *item)
{
    StatisticsRecord r = item ? make(catalog, item->idContent(), item->fileName()) : make(catalog, {}, {});
    r.nombreItem = item ? item->name() : QString();
    return r;
}

// Fills what forItem leaves empty, since an item record is made without knowing its page.
void StatisticsRecord::setPage(const QString &nombre, double orden)
{
    nombrePage = nombre;
    ordenPage = orden;
}
