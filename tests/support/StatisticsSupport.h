#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CatalogServer;

// Reading statistics rows back in tests: the attributes of each row element
// in document order.
using StatisticsRow = QList<QPair<QString, QString>>;

QList<StatisticsRow> statisticsRows(const QByteArray &xml);
QList<StatisticsRow> statisticsRowsInFile(const QString &path);
// The local catalog server writes each row it received on a line of its own.
QList<StatisticsRow> statisticsRowsReceived(const CatalogServer &server);
// "" when the row lacks the attribute.
QString rowAttribute(const StatisticsRow &row, const QString &name);

// Names of the stored statistics files, in text order.
QStringList storedStatisticsFiles();
QString storedStatisticsFile(const QString &name);

// Requests the server has seen since its last reset whose queries include query.
int serverRequests(CatalogServer &server, const QString &query);
