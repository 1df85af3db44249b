/*
 * Stores statistics batches through the real fold, sends them to a local CatalogServer with
 * openSendFiles(), and compares what the server received with the files that remain. A pass runs
 * on the event loop after openSendFiles() returns, so the tests wait for isSending() to turn false
 * before they check anything. Faults added to the server make it refuse, delay, hold or drop
 * chosen requests. One server serves the whole class, while the player state and the account are
 * rebuilt for each test. The guard interval and the request timeout are static settings of the
 * helper, so cleanup() puts them back.
 */
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "support/AccountFixture.h"
#include "support/CatalogServer.h"
#include "support/PlayerState.h"
#include "support/StatisticsSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Names the request both when a fault is aimed at it and when requests are counted, so the two
// always speak of the same one.
const QString kStatisticsQuery = QStringLiteral("insertQZMStatisticLOG");
const QDateTime kStart(QDate(2026, 3, 2), QTime(10, 15), Qt::LocalTime);

// Gives one catalog name for each received row, in the order of arrival. Since storeBatch() writes
// one row per batch, the list shows the order in which files were sent.
QStringList catalogsReceived(CatalogServer &server)
{
    QStringList names;
    for (const StatisticsRow &row : statisticsRowsReceived(server))
        names << rowAttribute(row, "CAT_NOMBRE");
    return names;
}

} // namespace

class TestStatisticsSend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passOutcomes_data();
    void passOutcomes();
    void serverReceivesTheStoredRows();
    void emptyAndUnreadableFilesDoNotBlock();
    void secondPassWhileSendingIsIgnored();
    void sendWithoutAnswerEndsThePass();
    void requestTimeoutsEndThePass();

private:
    // Folds one batch with a single press, named after the given minute.
    QString storeBatch(const QString &catalog, int minute, int presses = 1);

    std::unique_ptr<PlayerState> m_state;
    // Started once and kept between tests, because init() only resets it. The account is built
    // with its port, so the server must exist before any account does.
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AccountFixture> m_account;
    QDateTime m_now;
};

void TestStatisticsSend::initTestCase()
{
    m_server = std::make_unique<CatalogServer>(QStringLiteral(QZM_TEST_FIXTURES "/statistics-server"));
    // When this check fails, Qt Test skips the tests of the class, so they never run against a
    // server that isn't there.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
}

void TestStatisticsSend::init()
{
    m_state = std::make_unique<PlayerState>();
    QVERIFY(m_server->reset());
    // The tests compare the complete list of received rows, so nothing from the test before may
    // remain. The result is ignored because the file need not exist yet.
    QFile::remove(m_server->statsFile());
    m_account = std::make_unique<AccountFixture>("demo", "pw", m_server->port());
    StatisticsHelper::setClock([this] { return m_now; });
}

void TestStatisticsSend::cleanup()
{
    // Runs after a failed test as well, so a guard of 150 ms or a timeout of 100 ms can't leak
    // into the next one.
    StatisticsHelper::setSendGuardInterval(45000);
    StatisticsHelper::setRequestTimeout(10000);
    m_account.reset();
    m_state.reset();
}

// Works out the file name from the clock instead of looking it up. That holds only while no batch
// with the same stamp is stored, so batches of one test need different minutes: minute 2 is
// stamped 120 seconds after kStart, and a larger minute means a newer file.
QString TestStatisticsSend::storeBatch(const QString &catalog, int minute, int presses)
{
    m_now = kStart.addSecs(60 * minute);
    for (int i = 0; i < presses; ++i)
        StatisticsHelper::clickItem({.idContent = catalog + "-item",
                                     .idPlaylist = "S-" + catalog,
                                     .pathContent = catalog + "/item.jpg",
                                     .nombreCatalog = catalog,
                                     .nombrePage = "Página 1",
                                     .ordenPage = 1,
                                     .nombreItem = "Botón & \"más\"",
                                     .nombreStation = "demo"});
    StatisticsHelper::procesarEventos();
    return QString::number(m_now.toMSecsSinceEpoch()) + ".xml";
}

// Three stored batches a (oldest), b, c (newest).
void TestStatisticsSend::passOutcomes_data()
{
    // A row sets the pass size, a fault and how many requests it hits, then lists the catalogs the
    // server got and the batches still on disk afterwards.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("faultKind");
    QTest::addColumn<qint64>("faultValue");
    QTest::addColumn<int>("faultCount");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<QStringList>("left");

    // A pass of one takes the newest batch, so recent figures arrive first and the older a and b
    // wait.
    QTest::newRow("one file: the newest") << 1 << "" << 0ll << 0 << QStringList{"c"} << QStringList{"a", "b"};
    QTest::newRow("three files: oldest first") << 3 << "" << 0ll << 0 << QStringList{"a", "b", "c"} << QStringList{};
    // The last place in a pass goes to the newest file and the places before it to the oldest
    // ones, so b is the one that waits.
    QTest::newRow("two files: the oldest, then the newest")
        << 2 << "" << 0ll << 0 << QStringList{"a", "c"} << QStringList{"b"};
    QTest::newRow("zero does nothing") << 0 << "" << 0ll << 0 << QStringList{} << QStringList{"a", "b", "c"};
    // The fault hits the first two requests. Both a and b are refused and deleted, and c still
    // goes out in the same pass.
    QTest::newRow("refused files are deleted and do not count")
        << 3 << "refuse" << 0ll << 2 << QStringList{"c"} << QStringList{};
    // The refusal of c doesn't use up the single place, so b is sent as well and only a is left.
    QTest::newRow("refused newest, then the next newest")
        << 1 << "refuse" << 0ll << 1 << QStringList{"b"} << QStringList{"a"};
    // The server handles the request but its reply fails on the way back.
    QTest::newRow("failed send keeps the file and ends the pass")
        << 3 << "status" << 500ll << 1 << QStringList{"a"} << QStringList{"a", "b", "c"};
    // Here c is both received and still stored. A file is removed only on an answer, so a lost
    // answer can make the server see the same rows again later.
    QTest::newRow("dropped connection keeps the file")
        << 1 << "drop" << 0ll << 1 << QStringList{"c"} << QStringList{"a", "b", "c"};
    // An answer that names another message is no answer to this send.
    QTest::newRow("reply to another message keeps the file")
        << 1 << "stray-reply" << 0ll << 1 << QStringList{"c"} << QStringList{"a", "b", "c"};
}

void TestStatisticsSend::passOutcomes()
{
    QFETCH(int, count);
    QFETCH(QString, faultKind);
    QFETCH(qint64, faultValue);
    QFETCH(int, faultCount);
    QFETCH(QStringList, received);
    QFETCH(QStringList, left);

    // Maps the stamped file names back to the letters used in the table.
    const QMap<QString, QString> names{{storeBatch("a", 1), "a"}, {storeBatch("b", 2), "b"}, {storeBatch("c", 3), "c"}};
    if (!faultKind.isEmpty())
        QVERIFY(m_server->addFault(kStatisticsQuery, faultKind, faultValue, faultCount));

    StatisticsHelper::openSendFiles(count);
    // With a pass size of zero nothing starts, so this holds at once.
    QTRY_VERIFY(!StatisticsHelper::isSending());

    QCOMPARE(catalogsReceived(*m_server), received);
    QStringList remaining;
    // A file that isn't in the map keeps its own name, which makes an unexpected one visible in
    // the failure message.
    for (const QString &file : storedStatisticsFiles())
        remaining << names.value(file, file);
    QCOMPARE(remaining, left);
}

void TestStatisticsSend::serverReceivesTheStoredRows()
{
    // Two rows in one file travel in one request.
    m_now = kStart;
    StatisticsHelper::openPage({.idContent = "p1",
                                .idPlaylist = "S9",
                                .pathContent = "p1.jpg",
                                .nombreCatalog = "Otoño",
                                .nombrePage = "Portada",
                                .ordenPage = 1,
                                .nombreStation = "demo"});
    m_now = kStart.addMSecs(2500);
    // The close carries only the content id, which is enough to find the open span. The stored row
    // keeps the texts given at the open, with a time of 2500.
    StatisticsHelper::closePage({.idContent = "p1"});
    StatisticsHelper::clickItem({.idContent = "i1",
                                 .idPlaylist = "S9",
                                 .pathContent = "i1.pdf",
                                 .nombreCatalog = "Otoño",
                                 .nombrePage = "Portada",
                                 .ordenPage = 1,
                                 .nombreItem = "Folleto <A&B>",
                                 .nombreStation = "demo"});
    StatisticsHelper::procesarEventos();
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QList<StatisticsRow> stored = statisticsRowsInFile(storedStatisticsFile(files.first()));
    QCOMPARE(stored.size(), 2);

    StatisticsHelper::openSendFiles(3);
    QTRY_VERIFY(!StatisticsHelper::isSending());

    // Compares whole rows, so accented letters and the characters in "<A&B>" must survive both the
    // file and the request unchanged.
    QCOMPARE(statisticsRowsReceived(*m_server), stored);
    QCOMPARE(serverRequests(*m_server, kStatisticsQuery), 1);
    QVERIFY(storedStatisticsFiles().isEmpty());
}

void TestStatisticsSend::emptyAndUnreadableFilesDoNotBlock()
{
    const QDir folder(StatisticsHelper::statisticsFolder());
    // No batch has been stored yet, so the folder may not exist when the files are written by
    // hand.
    QVERIFY(folder.mkpath("."));
    // A failing check inside the lambda returns only from the lambda, but Qt Test still records
    // the failure for the test.
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // All newer than the good batch, so that a pass of one file meets them first.
    write("1999999999991.xml", "");                                          // emptied by an earlier pass
    write("1999999999992.xml", "<statisticsRows/>");                         // a batch without rows
    write("1999999999993.xml", "<statisticsRows><row TYPE=\"ITEM");          // cut short
    write("1999999999994.xml", "<!DOCTYPE x [<!ENTITY e \"e\">]><x/>");      // not ours
    write("1999999999995.xml", "<statisticsRows>\xff\xfe</statisticsRows>"); // not UTF-8
    // Its stamp lies in March 2026, around 1.77 million million milliseconds, and is therefore
    // older than the hand-made names that begin with 1999.
    const QString good = storeBatch("good", 1);

    StatisticsHelper::openSendFiles(1); // empty files do not count
    QTRY_VERIFY(!StatisticsHelper::isSending());
    QCOMPARE(catalogsReceived(*m_server), QStringList{"good"});
    QCOMPARE(serverRequests(*m_server, kStatisticsQuery), 1);
    // Of the five hand-made files the two without rows are deleted and the other three renamed, so
    // no .xml file is left.
    QVERIFY(storedStatisticsFiles().isEmpty());
    // The unreadable ones are kept aside, out of the way of later passes.
    QCOMPARE(folder.entryList(QDir::Files).size(), 3);
    for (const QString &name : folder.entryList(QDir::Files))
        QVERIFY2(!name.endsWith(".xml"), qPrintable(name));
}

void TestStatisticsSend::secondPassWhileSendingIsIgnored()
{
    storeBatch("a", 1);
    storeBatch("b", 2);
    // The delay keeps the first request open long enough for the two further calls to arrive
    // during the pass.
    QVERIFY(m_server->addFault(kStatisticsQuery, "delay", 300, 1));

    StatisticsHelper::openSendFiles(3);
    QVERIFY(StatisticsHelper::isSending());
    StatisticsHelper::openSendFiles(3);
    StatisticsHelper::openSendFiles(1);
    QTRY_VERIFY(!StatisticsHelper::isSending());

    QCOMPARE(catalogsReceived(*m_server), (QStringList{"a", "b"}));
    // Two batches give two requests; a pass started by the extra calls would have sent a file
    // twice.
    QCOMPARE(serverRequests(*m_server, kStatisticsQuery), 2);
    QVERIFY(storedStatisticsFiles().isEmpty());
}

void TestStatisticsSend::sendWithoutAnswerEndsThePass()
{
    const QString file = storeBatch("slow", 1);
    // The server holds its answer, so the lowered guard is what ends the pass. The default of 45
    // seconds would outlast the wait below.
    StatisticsHelper::setSendGuardInterval(150);
    QVERIFY(m_server->addFault(kStatisticsQuery, "hold", 0, 1));

    StatisticsHelper::openSendFiles(3);
    QTRY_VERIFY(!StatisticsHelper::isSending());
    QCOMPARE(storedStatisticsFiles(), QStringList{file});

    // The late answer finds nobody: the file stays for a later pass.
    QTRY_COMPARE(serverRequests(*m_server, kStatisticsQuery), 1);
    QCOMPARE(m_server->releaseAndSettle(kStatisticsQuery), 1);
    QCOMPARE(storedStatisticsFiles(), QStringList{file});

    // The new batch is the newest, so a pass of one picks it and leaves the silent one alone. This
    // shows that the ended pass doesn't block later ones.
    storeBatch("next", 2);
    StatisticsHelper::openSendFiles(1);
    QTRY_VERIFY(!StatisticsHelper::isSending());
    QCOMPARE(catalogsReceived(*m_server).last(), QStringLiteral("next"));
}

// The sender's invoker takes the lowered request timeout: a server that
// never answers ends the pass after the first send and its three re-sends,
// long before the guard.
void TestStatisticsSend::requestTimeoutsEndThePass()
{
    const QString file = storeBatch("silent", 1);
    // Checks the starting value, so that the short run below can only come from the lowered
    // timeout.
    QCOMPARE(StatisticsHelper::requestTimeout(), 10000);
    StatisticsHelper::setRequestTimeout(100);
    // Each answer is delayed far beyond the timeout of 100 ms, for the first send as well as the
    // re-sends.
    QVERIFY(m_server->addFault(kStatisticsQuery, "delay", 3000, -1));
    QElapsedTimer clock;
    clock.start();
    StatisticsHelper::openSendFiles(1);
    // Four sends of 100 ms each are over well within three seconds, while the guard would wait 45.
    // Ending in time therefore proves that the timeouts ended the pass.
    QTRY_VERIFY_WITH_TIMEOUT(!StatisticsHelper::isSending(), 3000);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(storedStatisticsFiles(), QStringList{file});
    int posts = 0;
    // Each comparison adds 0 or 1. The expected total of 4 is one send plus three re-sends.
    for (const auto &r : m_server->requests())
        posts += r.toObject().value("query").toString() == kStatisticsQuery;
    QCOMPARE(posts, 4);
}

QTEST_GUILESS_MAIN(TestStatisticsSend)
#include "tst_statistics_send.moc"
