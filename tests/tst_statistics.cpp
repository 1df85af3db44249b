/*
 * Queues page, catalog and press events on StatisticsHelper, lets procesarEventos() fold them into
 * one XML batch file, then reads that file back and compares its rows. Time comes from a clock the
 * test supplies: the lambda set in init() reads m_now, so assigning m_now between two calls is
 * what moves time forward. The event records come from eventFor(), which derives their texts from
 * one content id, so a row can be traced back to its event. The checks read the folder right after
 * the fold without waiting, so they rely on the file being complete when procesarEventos()
 * returns.
 */
#include "com/statistics/StatisticsHelper.h"
#include "support/PlayerState.h"
#include "support/StatisticsSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Local time matters here: the expected DATE_LOG and HORA values (20260105 and 09) are local ones,
// so a UTC start would shift them on machines in other time zones.
const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 30), Qt::LocalTime);

// Returns the name of the first start element, or an empty string when the file can't be opened or
// holds no element. The reader also reports its end on a parse error, so malformed text can't keep
// the loop running.
QString rootName(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader r(&f);
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    return r.name().toString();
}

// Dated far from the clock: the queue stamps its own time.
StatisticsRecord eventFor(const QString &id)
{
    // The id shows up in several fields: "p1" gives the path "p1.jpg", the page "Page p1" and the
    // item "Item p1". foldTable() depends on the path being the id plus four characters.
    return {.date = QDateTime(QDate(1999, 1, 1), QTime(0, 0)),
            .idContent = id,
            .idPlaylist = QStringLiteral("S1"),
            .pathContent = id + QStringLiteral(".jpg"),
            .nombreCatalog = QStringLiteral("Catalog"),
            .nombrePage = QStringLiteral("Page ") + id,
            .ordenPage = 2,
            .nombreItem = QStringLiteral("Item ") + id,
            .nombreStation = QStringLiteral("demo")};
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foldTable_data();
    void foldTable();
    void rowAttributesInOrder();
    void dateFields_data();
    void dateFields();
    void eachFoldWritesItsOwnFile();
    void emptyBatchWritesFileWithoutRows();
    void failedWriteDropsBatchAndStaysUsable();

private:
    // Made anew by init() for each test and each data row. The checks expect exactly one stored
    // file, so a batch left by an earlier row would break them.
    std::unique_ptr<PlayerState> m_folders;
    QDateTime m_now;
};

void TestStatistics::init()
{
    m_folders = std::make_unique<PlayerState>();
    m_now = kStart;
    // Captures this and reads m_now at each call instead of copying it, so later assignments to
    // m_now take effect without setting the clock again.
    StatisticsHelper::setClock([this] { return m_now; });
}

void TestStatistics::cleanup() { m_folders.reset(); }

// steps: "<ms after the start> <call> <content id>"
// rows:  "<id> <TYPE> <DISPLAY_TIME> <CLICKS or -> <DATE_LOG> <HORA>", in the order created
void TestStatistics::foldTable_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");

    // The spans are 1500 - 0 and 86402500 - 86400000 = 2500, together 4000. The second one opens a
    // day later, yet adds to the same row and leaves its date alone.
    QTest::newRow("two page spans add up, dated at the first open")
        << QStringList{"0 openPage p1", "1500 closePage p1", "86400000 openPage p1", "86402500 closePage p1"}
        << QStringList{"p1 PAGETIME 4000 - 20260105 09"};
    QTest::newRow("three presses of one item") << QStringList{"0 clickItem i1", "10 clickItem i1", "20 clickItem i1"}
                                               << QStringList{"i1 ITEMCLICK 0 3 20260105 09"};
    // The catalog span runs across both pages, so its 5000 equals 2000 + 3000 without being built
    // from them. Rows follow the first event of each id, hence c1 before p1 although p1 closes
    // first.
    QTest::newRow("catalog and page spans are kept apart")
        << QStringList{"0 openCatalog c1", "0 openPage p1",     "2000 closePage p1",
                       "2000 openPage p2", "5000 closePage p2", "5000 closeCatalog c1"}
        << QStringList{"c1 CATALOGTIME 5000 - 20260105 09", "p1 PAGETIME 2000 - 20260105 09",
                       "p2 PAGETIME 3000 - 20260105 09"};
    // The open at 1000 starts a span that never ends, so it adds nothing to the 700 already
    // counted.
    QTest::newRow("page still open counts its closed spans only")
        << QStringList{"0 openPage p1", "700 closePage p1", "1000 openPage p1"}
        << QStringList{"p1 PAGETIME 700 - 20260105 09"};
    QTest::newRow("page never closed shows zero")
        << QStringList{"0 openPage p1"} << QStringList{"p1 PAGETIME 0 - 20260105 09"};
    // The second open replaces the start time: 1500 - 1000 = 500. Keeping the first start would
    // give 1500.
    QTest::newRow("reopening restarts the span")
        << QStringList{"0 openPage p1", "1000 openPage p1", "1500 closePage p1"}
        << QStringList{"p1 PAGETIME 500 - 20260105 09"};
    // Two spans of 1001 make 2002; rounding each span to seconds or tens on the way would lose the
    // odd milliseconds.
    QTest::newRow("odd milliseconds are kept whole")
        << QStringList{"0 openPage p1", "1001 closePage p1", "1001 openPage p1", "2002 closePage p1"}
        << QStringList{"p1 PAGETIME 2002 - 20260105 09"};
    // Closing p9 creates no row at all, and the second close of p1 at 900 finds its span already
    // ended, so the total stays 400.
    QTest::newRow("close without an open span is ignored")
        << QStringList{"0 closePage p9", "0 openPage p1", "400 closePage p1", "900 closePage p1"}
        << QStringList{"p1 PAGETIME 400 - 20260105 09"};
    // The press shares its content id with an existing PAGETIME row. It neither changes that row's
    // type nor gives it a click count, and it adds no row of its own.
    QTest::newRow("press on a page keeps the page row")
        << QStringList{"0 openPage p1", "100 clickItem p1", "300 closePage p1"}
        << QStringList{"p1 PAGETIME 300 - 20260105 09"};
    // 52140000 ms is 14 h 29 min after 09:30. The row takes day and hour from the open at 23:59,
    // although both the close and the fold happen on the next day.
    QTest::newRow("span over midnight is dated at its start")
        << QStringList{"52140000 openCatalog c1", "52200000 closeCatalog c1"} // 23:59 to 00:00
        << QStringList{"c1 CATALOGTIME 60000 - 20260105 23"};
}

void TestStatistics::foldTable()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    for (const QString &step : steps) {
        const QStringList parts = step.split(u' ');
        // The clock has to be moved before the call below, because the queue stamps the event with
        // the time it reads then.
        m_now = kStart.addMSecs(parts[0].toLongLong());
        const StatisticsRecord o = eventFor(parts[2]);
        const QString call = parts[1];
        // A step with a misspelt call fails the row through the last branch, instead of quietly
        // folding fewer events than the table says.
        if (call == "openCatalog")
            StatisticsHelper::openCatalog(o);
        else if (call == "openPage")
            StatisticsHelper::openPage(o);
        else if (call == "closeCatalog")
            StatisticsHelper::closeCatalog(o);
        else if (call == "closePage")
            StatisticsHelper::closePage(o);
        else if (call == "clickItem")
            StatisticsHelper::clickItem(o);
        else
            QFAIL(qPrintable("unknown call " + call));
    }
    StatisticsHelper::procesarEventos();

    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    QStringList got;
    for (const StatisticsRow &row : statisticsRowsInFile(storedStatisticsFile(files.first()))) {
        // Rows that measure time have an empty CLICKS. The dash keeps six fields in the joined
        // text, so an empty value can't be mistaken for a missing column.
        const QString clicks = rowAttribute(row, "CLICKS");
        // Cutting four characters takes the ".jpg" that eventFor() appended off again, which
        // leaves the content id used in the table.
        got << QStringList{rowAttribute(row, "PATHCONTENT").chopped(4),
                           rowAttribute(row, "TYPE"),
                           rowAttribute(row, "DISPLAY_TIME"),
                           clicks.isEmpty() ? QStringLiteral("-") : clicks,
                           rowAttribute(row, "DATE_LOG"),
                           rowAttribute(row, "HORA")}
                   .join(u' ');
    }
    QCOMPARE(got, rows);
}

void TestStatistics::rowAttributesInOrder()
{
    StatisticsHelper::openCatalog(eventFor("c1"));
    StatisticsHelper::openPage(eventFor("p1"));
    // The catalog and the page were opened at 0 and are closed at 1234, so both show 1234. The
    // press falls in between, and its row comes last because i1 was seen last.
    m_now = kStart.addMSecs(1234);
    StatisticsHelper::clickItem(eventFor("i1"));
    StatisticsHelper::closePage(eventFor("p1"));
    StatisticsHelper::closeCatalog(eventFor("c1"));
    StatisticsHelper::procesarEventos();

    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QString path = storedStatisticsFile(files.first());
    QCOMPARE(rootName(path), QStringLiteral("statisticsRows"));
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The batch starts directly with its root element, without an XML declaration.
    QVERIFY(!raw.readAll().startsWith("<?xml"));

    const QList<StatisticsRow> rows = statisticsRowsInFile(path);
    // Each row is compared with all sixteen attributes, blank ones included. The event always
    // carries page and item names, but the catalog row leaves both blank and the page row leaves
    // the item blank; only the press row has them all.
    const QList<StatisticsRow> expected{
        {{"IDPLAYLIST", "S1"},
         {"TYPE", "CATALOGTIME"},
         {"PATHCONTENT", "c1.jpg"},
         {"CAT_NOMBRE", "Catalog"},
         {"PAG_NOMBRE", ""},
         {"PAG_ORDER", ""},
         {"ITM_NOMBRE", ""},
         {"STATION_NOMBRE", "demo"},
         {"DATE_LOG", "20260105"},
         {"ANIO", "2026"},
         {"MES", "1"},
         {"DIA", "5"},
         {"HORA", "09"},
         {"QUARTER", ""},
         {"DISPLAY_TIME", "1234"},
         {"CLICKS", ""}},
        {{"IDPLAYLIST", "S1"},
         {"TYPE", "PAGETIME"},
         {"PATHCONTENT", "p1.jpg"},
         {"CAT_NOMBRE", "Catalog"},
         {"PAG_NOMBRE", "Page p1"},
         {"PAG_ORDER", "2"},
         {"ITM_NOMBRE", ""},
         {"STATION_NOMBRE", "demo"},
         {"DATE_LOG", "20260105"},
         {"ANIO", "2026"},
         {"MES", "1"},
         {"DIA", "5"},
         {"HORA", "09"},
         {"QUARTER", ""},
         {"DISPLAY_TIME", "1234"},
         {"CLICKS", ""}},
        {{"IDPLAYLIST", "S1"},
         {"TYPE", "ITEMCLICK"},
         {"PATHCONTENT", "i1.jpg"},
         {"CAT_NOMBRE", "Catalog"},
         {"PAG_NOMBRE", "Page i1"},
         {"PAG_ORDER", "2"},
         {"ITM_NOMBRE", "Item i1"},
         {"STATION_NOMBRE", "demo"},
         {"DATE_LOG", "20260105"},
         {"ANIO", "2026"},
         {"MES", "1"},
         {"DIA", "5"},
         {"HORA", "09"},
         {"QUARTER", ""},
         {"DISPLAY_TIME", "0"},
         {"CLICKS", "1"}},
    };
    QCOMPARE(rows, expected);
}

void TestStatistics::dateFields_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QStringList>("fields"); // DATE_LOG ANIO MES DIA HORA
    // DATE_LOG pads month and day to two digits while MES and DIA don't, and HORA is padded again:
    // 5 January at 09:30 gives 20260105, 1, 5 and 09.
    QTest::newRow("single digits") << QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::LocalTime)
                                   << QStringList{"20260105", "2026", "1", "5", "09"};
    // One second before midnight still belongs to hour 23; minutes and seconds are cut off, not
    // rounded.
    QTest::newRow("two digits") << QDateTime(QDate(2025, 11, 23), QTime(23, 59, 59), Qt::LocalTime)
                                << QStringList{"20251123", "2025", "11", "23", "23"};
    QTest::newRow("midnight") << QDateTime(QDate(2025, 12, 31), QTime(0, 0), Qt::LocalTime)
                              << QStringList{"20251231", "2025", "12", "31", "00"};
}

void TestStatistics::dateFields()
{
    QFETCH(QDateTime, when);
    QFETCH(QStringList, fields);
    m_now = when;
    StatisticsHelper::clickItem(eventFor("i1"));
    StatisticsHelper::procesarEventos();

    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QList<StatisticsRow> rows = statisticsRowsInFile(storedStatisticsFile(files.first()));
    QCOMPARE(rows.size(), 1);
    const QStringList got{rowAttribute(rows[0], "DATE_LOG"), rowAttribute(rows[0], "ANIO"),
                          rowAttribute(rows[0], "MES"), rowAttribute(rows[0], "DIA"), rowAttribute(rows[0], "HORA")};
    QCOMPARE(got, fields);
}

void TestStatistics::eachFoldWritesItsOwnFile()
{
    // The clock stands still, so both folds fall in the same millisecond.
    StatisticsHelper::clickItem(eventFor("first"));
    StatisticsHelper::procesarEventos();
    StatisticsHelper::clickItem(eventFor("second"));
    StatisticsHelper::procesarEventos();

    // A batch is named after the clock's milliseconds. The second fold finds that name taken and
    // moves on to the next millisecond, so neither batch overwrites the other.
    const QString stamp = QString::number(kStart.toMSecsSinceEpoch());
    const QString next = QString::number(kStart.toMSecsSinceEpoch() + 1);
    QCOMPARE(storedStatisticsFiles(), (QStringList{stamp + ".xml", next + ".xml"}));
    const QDir folder(StatisticsHelper::statisticsFolder());
    // value(0) yields an empty row when the file has none, so the comparison fails with a message
    // where rows[0] would stop the whole run.
    QCOMPARE(rowAttribute(statisticsRowsInFile(storedStatisticsFile(stamp + ".xml")).value(0), "ITM_NOMBRE"),
             QStringLiteral("Item first"));
    QCOMPARE(rowAttribute(statisticsRowsInFile(storedStatisticsFile(next + ".xml")).value(0), "ITM_NOMBRE"),
             QStringLiteral("Item second"));
    // Nothing but the two batches is left in the folder.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestStatistics::emptyBatchWritesFileWithoutRows()
{
    // A close without an open yields no row, yet the fold still writes a file with just the root
    // element.
    StatisticsHelper::closePage(eventFor("p1"));
    StatisticsHelper::procesarEventos();
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QString path = storedStatisticsFile(files.first());
    QCOMPARE(rootName(path), QStringLiteral("statisticsRows"));
    QVERIFY(statisticsRowsInFile(path).isEmpty());
}

void TestStatistics::failedWriteDropsBatchAndStaysUsable()
{
    // A plain file where the folder should be makes the write fail.
    QFile blocker(StatisticsHelper::statisticsFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StatisticsHelper::clickItem(eventFor("lost"));
    StatisticsHelper::procesarEventos();
    // The blocker is still a plain file, so the helper didn't replace it in order to get its
    // folder.
    QVERIFY(QFileInfo(StatisticsHelper::statisticsFolder()).isFile());

    // Once the blocker is gone the next fold has to make the folder itself; nothing in the test
    // creates it.
    QVERIFY(QFile::remove(StatisticsHelper::statisticsFolder()));
    StatisticsHelper::clickItem(eventFor("kept"));
    StatisticsHelper::procesarEventos();
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QList<StatisticsRow> rows = statisticsRowsInFile(storedStatisticsFile(files.first()));
    QCOMPARE(rows.size(), 1); // the dropped batch did not stay queued
    QCOMPARE(rowAttribute(rows[0], "ITM_NOMBRE"), QStringLiteral("Item kept"));
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
