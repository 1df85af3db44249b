/*
 * Runs the periodic updates checker and the BackgroundHelper query object against a test catalog
 * server, whose injected faults and request log show what was asked and how often. A tick of
 * UpdatesTimerHelper sends the sign query, and a good answer arrives as an UpdatesTimerEvent on
 * the static bus, where one listener, registered for the whole run, collects the signature. By
 * default that listener also stops the checker, so request counts read after the first
 * announcement stay fixed. Each test starts from a reset server, a new account and statistics
 * switched off.
 */
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BackgroundHelper.h"
#include "com/statistics/StatisticsHelper.h"
#include "support/AccountFixture.h"
#include "support/CatalogServer.h"
#include "support/PlayerState.h"
#include "support/StatisticsSupport.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"
#include "util/UpdatesTimerHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString kSignQuery = QStringLiteral("getStationDownloadSign");
const QString kStatisticsQuery = QStringLiteral("insertQZMStatisticLOG");

// Stands in for the open catalog view: closing its batch writes a file.
class FakeCatalogView : public UpdatesTimerHelper::CatalogView {
public:
    void closeAndOpenStatistics() override
    {
        ++calls;
        // The catalog name tells this row apart from the one statisticsStep records itself as
        // "stored".
        StatisticsHelper::clickItem({.idContent = "i1", .nombreCatalog = "open"});
        StatisticsHelper::procesarEventos();
    }
    int calls = 0;
};

} // namespace

class TestUpdatesChecker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryObjectAnswers_data();
    void queryObjectAnswers();
    void disposedQueryObjectIsSilent();
    void firstTickAfterOnePeriod_data();
    void firstTickAfterOnePeriod();
    void ticksSkippedWhileBusy();
    void failedQueryIsSilent_data();
    void failedQueryIsSilent();
    void queryWithoutAnswerDoesNotKeepItBusy();
    void restartAfterStopWhileBusy();
    void statisticsStep_data();
    void statisticsStep();

private:
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AccountFixture> m_account;
    // Owner of the bus listener. The bus drops a listener whose owner has died, so this has to
    // live as long as the whole run.
    QObject m_listener;
    QStringList m_signatures;
    // Stopping at the first announcement leaves the queries made until then
    // in the server's log.
    bool m_stopOnAnnouncement = true;
};

void TestUpdatesChecker::initTestCase()
{
    m_server = std::make_unique<CatalogServer>(QStringLiteral(QZM_TEST_FIXTURES "/statistics-server"));
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    // Registered once here and not in init, which runs before each test.
    StaticEventDispatcher::addEventListener(UpdatesTimerEvent::UPDATES_TIMER_EVENT, &m_listener,
                                            [this](BubblingEvent &e) {
                                                auto *event = dynamic_cast<UpdatesTimerEvent *>(&e);
                                                QVERIFY(event);
                                                m_signatures << event->firmaServicio;
                                                // Stopping inside the delivery leaves no gap in
                                                // which a further tick could add a request.
                                                if (m_stopOnAnnouncement)
                                                    UpdatesTimerHelper::disposeChecker();
                                            });
}

void TestUpdatesChecker::init()
{
    m_state = std::make_unique<PlayerState>();
    // Tests compare absolute request counts, so the log has to start at zero.
    QVERIFY(m_server->reset());
    m_account = std::make_unique<AccountFixture>("demo", "pw", m_server->port());
    // Keeps the statistics step out of the tick; statisticsStep sets its own value later.
    Configuracion::setSendStatistics("0");
    m_signatures.clear();
    m_stopOnAnnouncement = true;
}

void TestUpdatesChecker::cleanup()
{
    // Undoes the shorter guard of queryWithoutAnswerDoesNotKeepItBusy.
    UpdatesTimerHelper::setBusyGuardInterval(45000);
    // The resolver of statisticsStep refers to locals of that test, which are gone by now, so it
    // must not be called again.
    UpdatesTimerHelper::setCatalogViewResolver({});
    m_account.reset();
    m_state.reset();
}

void TestUpdatesChecker::queryObjectAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("signature"); // null: an error is expected
    QTest::newRow("answer") << "" << 0ll << "SIGN-1";
    QTest::newRow("transport failure") << "status" << 500ll << QString();
    QTest::newRow("not ok answer") << "refuse" << 0ll << QString();
    QTest::newRow("reply that is not XML") << "not-xml" << 0ll << QString();
}

void TestUpdatesChecker::queryObjectAnswers()
{
    QFETCH(QString, kind);
    QFETCH(qint64, value);
    QFETCH(QString, signature);
    // An empty kind means no fault. The final 1 limits the fault to one request.
    if (!kind.isEmpty())
        QVERIFY(m_server->addFault(kSignQuery, kind, value, 1));

    BackgroundHelper helper;
    QSignalSpy complete(&helper, &BackgroundHelper::operationComplete);
    QSignalSpy error(&helper, &BackgroundHelper::operationError);
    helper.getStationDownloadSign();
    // Waits for either signal, so an unexpected outcome ends the wait as well.
    QTRY_COMPARE(complete.size() + error.size(), 1);
    if (signature.isNull()) {
        const auto event = error.first().first().value<SyncOperationErrorEvent>();
        QCOMPARE(event.type, SyncOperationErrorEvent::OPERATION_ERROR);
        QCOMPARE(event.errorType, SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
    } else {
        const auto event = complete.first().first().value<SyncOperationResultEvent>();
        QCOMPARE(event.type, SyncOperationResultEvent::OPERATION_COMPLETE);
        // The signature travels as the sole file name of the result.
        QCOMPARE(event.fileNames(), QStringList{signature});
    }
}

void TestUpdatesChecker::disposedQueryObjectIsSilent()
{
    QVERIFY(m_server->addFault(kSignQuery, "hold", 0, 1));
    BackgroundHelper helper;
    QSignalSpy complete(&helper, &BackgroundHelper::operationComplete);
    QSignalSpy error(&helper, &BackgroundHelper::operationError);
    helper.getStationDownloadSign();
    // The request must have reached the server before dispose, or the test would not cover an
    // answer that comes in after it.
    QTRY_COMPARE(serverRequests(*m_server, kSignQuery), 1);
    helper.dispose();
    // A disposed object sends nothing more: the log still shows 1 request at the end.
    helper.getStationDownloadSign();
    // Lets the held answer go; the returned 1 shows that there was one to ignore.
    QCOMPARE(m_server->releaseAndSettle(kSignQuery), 1);
    QCOMPARE(complete.size() + error.size(), 0);
    QCOMPARE(serverRequests(*m_server, kSignQuery), 1);
}

void TestUpdatesChecker::firstTickAfterOnePeriod_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("signature");
    QTest::newRow("signature") << "demo"
                               << "SIGN-1";
    // An empty signature is still announced, so listeners have to expect one.
    QTest::newRow("server sends none") << "nosign"
                                       << "";
}

void TestUpdatesChecker::firstTickAfterOnePeriod()
{
    QFETCH(QString, account);
    QFETCH(QString, signature);
    m_account->setAccount(account, "pw", "STARTMODE_LOGIN");
    // Left running so that a second announcement can show that the timer repeats.
    m_stopOnAnnouncement = false;

    QElapsedTimer clock;
    clock.start();
    UpdatesTimerHelper::initChecker(300);
    UpdatesTimerHelper::initChecker(20); // running already: keeps its period
    QVERIFY(UpdatesTimerHelper::isRunning());
    QCOMPARE(serverRequests(*m_server, kSignQuery), 0);

    // the first query goes out one whole period after the start
    QTRY_COMPARE(m_signatures.size(), 1);
    // Had the second initChecker call changed the period to 20 ms, the announcement would come
    // well before 300 ms.
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(m_signatures.first(), signature);
    // The answer has ended the busy state; otherwise the next tick would be skipped.
    QVERIFY(!UpdatesTimerHelper::isProcessing());
    // It goes on ticking.
    QTRY_COMPARE(m_signatures.size(), 2);
}

void TestUpdatesChecker::ticksSkippedWhileBusy()
{
    // The query leaves at about 100 ms and its answer comes at about 550 ms, so the ticks at 200,
    // 300, 400 and 500 ms find the checker busy.
    QVERIFY(m_server->addFault(kSignQuery, "delay", 450, 1));
    UpdatesTimerHelper::initChecker(100);
    QTRY_VERIFY(UpdatesTimerHelper::isProcessing());
    QTRY_COMPARE(m_signatures.size(), 1);
    // Four ticks fell while the answer was on its way; none asked again.
    QCOMPARE(serverRequests(*m_server, kSignQuery), 1);
    QCOMPARE(m_signatures.first(), QStringLiteral("SIGN-1"));
}

void TestUpdatesChecker::failedQueryIsSilent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("value");
    QTest::newRow("transport failure") << "status" << 500ll;
    QTest::newRow("not ok answer") << "refuse" << 0ll;
}

void TestUpdatesChecker::failedQueryIsSilent()
{
    QFETCH(QString, kind);
    QFETCH(qint64, value);
    // The failure itself has to end the busy state: the guard, at the 45000 ms that cleanup sets,
    // would come far too late for the 5 second wait of QTRY_COMPARE.
    QVERIFY(m_server->addFault(kSignQuery, kind, value, 1));
    UpdatesTimerHelper::initChecker(100);
    QTRY_COMPARE(m_signatures.size(), 1);
    // The failed first query announced nothing; the next tick asked again.
    QCOMPARE(serverRequests(*m_server, kSignQuery), 2);
    QCOMPARE(m_signatures.first(), QStringLiteral("SIGN-1"));
}

void TestUpdatesChecker::queryWithoutAnswerDoesNotKeepItBusy()
{
    UpdatesTimerHelper::setBusyGuardInterval(250);
    // The guard gives up after 250 ms, long before this 3000 ms answer, so a later 100 ms tick may
    // ask again.
    QVERIFY(m_server->addFault(kSignQuery, "delay", 3000, 1));
    QElapsedTimer clock;
    clock.start();
    UpdatesTimerHelper::initChecker(100);
    QTRY_COMPARE(m_signatures.size(), 1);
    // A second query answered while the first was still on its way.
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(serverRequests(*m_server, kSignQuery), 2);
}

void TestUpdatesChecker::restartAfterStopWhileBusy()
{
    // The held answer keeps the first query open across the stop and the restart.
    QVERIFY(m_server->addFault(kSignQuery, "hold", 0, 1));
    UpdatesTimerHelper::initChecker(100);
    QTRY_COMPARE(serverRequests(*m_server, kSignQuery), 1);
    QVERIFY(UpdatesTimerHelper::isProcessing());

    UpdatesTimerHelper::disposeChecker();
    QVERIFY(!UpdatesTimerHelper::isRunning());
    // Stopping clears the busy state although the answer is still outstanding; without that the
    // restarted checker would skip its ticks.
    QVERIFY(!UpdatesTimerHelper::isProcessing());

    UpdatesTimerHelper::initChecker(100);
    // The hold covered one request, so the second query is answered while the first still waits.
    QTRY_COMPARE(m_signatures.size(), 1);
    QCOMPARE(serverRequests(*m_server, kSignQuery), 2);
    // The dropped query's answer comes to nothing.
    QCOMPARE(m_server->releaseAndSettle(kSignQuery), 1);
    QCOMPARE(m_signatures.size(), 1);
}

void TestUpdatesChecker::statisticsStep_data()
{
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<bool>("viewOpen");
    QTest::addColumn<int>("viewCalls");
    QTest::addColumn<QStringList>("received"); // catalogs of the rows the server got
    // A view is open here, yet 0 calls are expected: with statistics off the step leaves it alone.
    QTest::newRow("off") << false << true << 0 << QStringList{};
    QTest::newRow("on, no catalog view") << true << false << 0 << QStringList{"stored"};
    QTest::newRow("on, catalog view open") << true << true << 1 << QStringList{"stored", "open"};
}

void TestUpdatesChecker::statisticsStep()
{
    QFETCH(bool, statistics);
    QFETCH(bool, viewOpen);
    QFETCH(int, viewCalls);
    QFETCH(QStringList, received);

    Configuracion::setSendStatistics(statistics ? "1" : "0");
    // Rows received in an earlier data row must not count in this one.
    QFile::remove(m_server->statsFile());
    StatisticsHelper::clickItem({.idContent = "i0", .nombreCatalog = "stored"});
    StatisticsHelper::procesarEventos();
    // The file may appear with a delay, and it has to exist before the tick that is to send it.
    QTRY_COMPARE(storedStatisticsFiles().size(), 1);
    FakeCatalogView view;
    // A null result stands for no open catalog, and the checker then has to do without the view.
    UpdatesTimerHelper::setCatalogViewResolver(
        [&]() -> UpdatesTimerHelper::CatalogView * { return viewOpen ? &view : nullptr; });
    Public::filesPerIteration = 3;

    UpdatesTimerHelper::initChecker(100);
    QTRY_COMPARE(m_signatures.size(), 1);
    // Sending may go on after the announcement; the server's rows are complete once it has ended.
    QTRY_VERIFY(!StatisticsHelper::isSending());

    QCOMPARE(view.calls, viewCalls);
    QStringList got;
    for (const StatisticsRow &row : statisticsRowsReceived(*m_server))
        got << rowAttribute(row, "CAT_NOMBRE");
    // Order counts: the file stored beforehand arrives before the one the view writes.
    QCOMPARE(got, received);
    // Sent files are removed; with statistics off the stored one stays.
    QCOMPARE(storedStatisticsFiles().isEmpty(), statistics);
}

QTEST_GUILESS_MAIN(TestUpdatesChecker)
#include "tst_updateschecker.moc"
