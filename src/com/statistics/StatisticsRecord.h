#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Catalog;
class Page;
class Resource;

// What one statistics call records about a content: the catalog, page or
// item it names, the open catalog's scheduler id and name, and this station.
// Fields a kind of record has no use for stay empty.
// Every field starts empty, so a record names only the fields it has.
struct StatisticsRecord {
    QDateTime date{}; // when it happened; the statistics queue stamps its own time
    QString idContent{};
    QString idPlaylist{};
    QString pathContent{};
    QString nombreCatalog{};
    QString nombrePage{};
    std::optional<double> ordenPage{};
    QString nombreItem{};
    QString nombreStation{};

    // The record of a content of catalog (none: no catalog fields), dated now
    // and stamped with this station's terminal name. Every other record
    // starts here.
    static StatisticsRecord make(const Catalog *catalog, const QString &idContent, const QString &pathContent);

    static StatisticsRecord forCatalog(const Catalog *catalog);
    // A page of catalog at position orden.
    static StatisticsRecord forPage(const Catalog *catalog, const Page *page, double orden);
    // A press of an item of catalog.
    static StatisticsRecord forItem(const Catalog *catalog, const Resource *item);

    // The page an item record was pressed on.
    void setPage(const QString &nombre, double orden);
};
