/*
 * Reads statistics rows back from XML and lists the stored files. Row reading ends in
 * statisticsRows, called once for a whole file or once per line of what the server received.
 * serverRequests works on the server's request log instead.
 */
#include "support/StatisticsSupport.h"

#include "com/statistics/StatisticsHelper.h"
#include "support/CatalogServer.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QXmlStreamReader>

QList<StatisticsRow> statisticsRows(const QByteArray &xml)
{
    QList<StatisticsRow> rows;
    QXmlStreamReader r(xml);
    // A parse error also ends the loop, so the rows read before it are still returned.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            StatisticsRow row;
            for (const auto &a : r.attributes())
                row.append({a.name().toString(), a.value().toString()});
            rows.append(row);
        }
    }
    return rows;
}

QList<StatisticsRow> statisticsRowsInFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? statisticsRows(f.readAll()) : QList<StatisticsRow>();
}

QList<StatisticsRow> statisticsRowsReceived(const CatalogServer &server)
{
    QFile f(server.statsFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<StatisticsRow> rows;
    // Each line is parsed on its own, as one reader would stop at a second root element. The empty
    // piece after a final newline adds no row.
    for (const QByteArray &line : f.readAll().split('\n'))
        rows += statisticsRows(line);
    return rows;
}

QString rowAttribute(const StatisticsRow &row, const QString &name)
{
    for (const auto &a : row)
        if (a.first == name)
            return a.second;
    return {};
}

QStringList storedStatisticsFiles()
{
    return QDir(StatisticsHelper::statisticsFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

QString storedStatisticsFile(const QString &name) { return QDir(StatisticsHelper::statisticsFolder()).filePath(name); }

int serverRequests(CatalogServer &server, const QString &query)
{
    int n = 0;
    // Whole comma-separated entries are compared: "a" does not match a request for "ab,c".
    for (const auto &v : server.requests())
        if (v.toObject().value(QStringLiteral("query")).toString().split(u',').contains(query))
            ++n;
    return n;
}
