#pragma once

#include "com/statistics/StatisticsRecord.h"
#include "com/util/XmlElement.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Usage statistics: records catalog and page spans and item presses, folds
// each batch into one file in "StatisticsFiles" of the application storage
// folder and sends the stored files to the catalog server. Static only.
class StatisticsHelper {
public:
    StatisticsHelper() = delete;

    // Each appends one event stamped with the current local time (the date of
    // the record is ignored). A catalog
    // keeps no page or item fields, a page no item fields, and a close only
    // the content id.
    static void openCatalog(const StatisticsRecord &o);
    static void openPage(const StatisticsRecord &o);
    static void closeCatalog(const StatisticsRecord &o);
    static void closePage(const StatisticsRecord &o);
    static void clickItem(const StatisticsRecord &o);

    // Folds the queue into one record per content and writes them as a new
    // statistics file; the queue is emptied whatever happens.
    static void procesarEventos();

    // Starts a sending pass of up to count files and returns at once. A call
    // while a pass is running is ignored, so no file is sent twice.
    static void openSendFiles(int count);
    static bool isSending();

    static QString statisticsFolder();
    // The rows of a stored statistics file; nothing when the bytes are not
    // UTF-8 XML. An empty or blank file has no rows.
    static std::optional<QList<XmlElement>> readRows(const QByteArray &bytes);

    // A send that has not answered after this long ends its pass; the file
    // stays for a later pass. Default 45000 ms (four requests of 10 s and a
    // margin).
    static void setSendGuardInterval(int ms);
    static int sendGuardInterval();
    // Request timeout of the sender's invoker (default 10000 ms); taken by
    // the invoker of the next pass.
    static void setRequestTimeout(int ms);
    static int requestTimeout();

    // Time source of the recording calls and of the file names; an empty
    // function restores the system clock.
    static void setClock(std::function<QDateTime()> clock);

    // Forgets the queue and any running pass.
    static void resetForTests();
};
