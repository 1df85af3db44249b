/*
 * Runs JvtServiceInvoker against a test catalog server and checks two sides of each exchange: the
 * outcome signals the invoker emits and the requests the server logged. A test registers any fault
 * on the server first, then builds an invoker and attaches an Outcomes recorder before it sends,
 * since a failing send can report during the call itself. settle() then runs the event loop until
 * the request has ended, and amfPosts() shows how many sends it took. Server, player state and
 * account are rebuilt for each test and each data row, so the request log starts empty.
 */
#include "com/config/Configuracion.h"
#include "com/core/IndexSyncHelper.h"
#include "com/service/JvtServiceInvoker.h"
#include "com/service/JvtSrv.h"
#include "platform/Folders.h"
#include "support/AccountFixture.h"
#include "support/CatalogServer.h"
#include "support/PlayerState.h"
#include "support/Waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kFixture = QStringLiteral(QZM_TEST_FIXTURES "/catalog-server/basic");

// Every outcome signal of an invoker, in arrival order.
class Outcomes : public QObject {
public:
    // The recorder is the context object of its connections, so they end with it. With both
    // objects in one thread the slots run inside the emit, so seen is already filled when a call
    // that fails at once returns.
    explicit Outcomes(JvtServiceInvoker &invoker)
    {
        // The additional information is joined to the type, as in "LOGIN_FAILED:NOK_LOGIN";
        // without it the type stands alone.
        connect(&invoker, &JvtServiceInvoker::servicio, this, [this](const ServicioEvent &e) {
            seen << e.type + (e.aditionalInformation.isEmpty() ? QString() : u":"_s + e.aditionalInformation);
        });
        connect(&invoker, &JvtServiceInvoker::servicioXml, this, [this](const ServicioXMLEvent &e) {
            seen << e.type;
            items = e.resultado;
            firma = e.firmaServicio;
        });
        connect(&invoker, &JvtServiceInvoker::invokeError, this,
                [this](const JvtSrvInvokeERROR &e) { seen << e.type; });
    }
    // True once the request has ended: an error, or anything but a list answer's first event.
    bool ended() const { return !seen.isEmpty() && (seen.last() != ServicioEvent::SERVICIO_EXITOSO || !listQuery); }
    QStringList seen;
    RowItemList items;
    QString firma;
    // Must be true before waiting on a list request that should succeed. Otherwise ended() takes
    // the first SERVICIO_EXITOSO as the end and the wait can stop before the rows arrive.
    bool listQuery = false;
};

// Sets listQuery before the call, because an outcome may be emitted during it. Any name other than
// list, logout or sign sends statistics with no rows.
void send(JvtServiceInvoker &invoker, Outcomes &out, const QString &query)
{
    out.listQuery = query == "list"_L1;
    if (query == "list"_L1)
        invoker.invoke(QString(), u"-1"_s, QString());
    else if (query == "logout"_L1)
        invoker.invokeLogout();
    else if (query == "sign"_L1)
        invoker.invokeGetStationDownloadSign();
    else
        invoker.invokeStatistics({});
}

} // namespace

// Qt Test runs the private slots as tests, in declaration order; a slot named with the suffix
// _data supplies the rows for the test of the same name.
class TestRemoteService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void queries_data();
    void queries();
    void indexThroughTheServer();
    void statisticsReachTheServer();
    void silentServerGetsFourSends();
    void twoTimeoutsThenAnswer();
    void slowAnswerIsWaitedFor();
    void failedReplies_data();
    void failedReplies();
    void failedSendLeavesNoAnswerHandler();
    void replyToAnotherMessageFails_data();
    void replyToAnotherMessageFails();
    void strayLogoutReplyKeepsTheAccount();
    void channelsShareOneCookie();

private:
    // POSTs of the AMF endpoint that the server saw.
    QStringList amfPosts();
    // Waits for the end and a little longer, so that a second outcome would show.
    // Waits for the outcome, then for what was posted meanwhile.
    void settle(Outcomes &out);

    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AccountFixture> m_account;
};

void TestRemoteService::init()
{
    m_state = std::make_unique<PlayerState>();
    m_server = std::make_unique<CatalogServer>(kFixture);
    // A failed check returns from init(), so no account is built and the test function is not run.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    m_account = std::make_unique<AccountFixture>(u"ana"_s, u"secreto"_s, m_server->port());
}

void TestRemoteService::cleanup()
{
    // Taken down in the reverse of the order in init(), so the account that was given the server's
    // port goes before the server. Resetting here also matters because assigning in the next
    // init() would build each new object before destroying the old one.
    m_account.reset();
    m_server.reset();
    m_state.reset();
}

QStringList TestRemoteService::amfPosts()
{
    // A POST without a query name still adds an empty string, so the size of the list is the
    // number of sends.
    QStringList out;
    for (const auto &v : m_server->requests()) {
        const QJsonObject r = v.toObject();
        if (r.value("method"_L1).toString() == "POST"_L1 && r.value("path"_L1).toString().endsWith("/amf"_L1))
            out << r.value("query"_L1).toString();
    }
    return out;
}

void TestRemoteService::settle(Outcomes &out)
{
    // When the wait fails, the macro returns from settle() only; the calling test goes on to its
    // own comparisons.
    QTRY_VERIFY_WITH_TIMEOUT(out.ended(), 10000);
    QVERIFY(waitPastPostedEvents());
}

void TestRemoteService::queries_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("logged"); // the query names the server saw in the one POST

    const QString list = JvtServiceInvoker::QUERY_LIST;
    QTest::newRow("index") << "ana"
                           << "secreto"
                           << "list" << QStringList{"SERVICIO_EXITOSO", "SERVICIO_EVENT"} << list;
    // For a list, SERVICIO_EXITOSO comes first even when the login is refused, so it doesn't mean
    // the login worked. A refused logout reports LOGIN_FAILED alone.
    QTest::newRow("index, wrong password")
        << "ana"
        << "nope"
        << "list" << QStringList{"SERVICIO_EXITOSO", "LOGIN_FAILED:NOK_LOGIN"} << list;
    QTest::newRow("index, session elsewhere")
        << "luis"
        << "clave"
        << "list" << QStringList{"SERVICIO_EXITOSO", "LOGIN_FAILED:NOK_SESSION"} << list;
    QTest::newRow("logout") << "ana"
                            << "secreto"
                            << "logout" << QStringList{"SERVICIO_EXITOSO"} << JvtServiceInvoker::QUERY_LOGOUT;
    QTest::newRow("logout, wrong password")
        << "ana"
        << "nope"
        << "logout" << QStringList{"LOGIN_FAILED:NOK_LOGIN"} << JvtServiceInvoker::QUERY_LOGOUT;
    QTest::newRow("signature") << "ana"
                               << "secreto"
                               << "sign" << QStringList{"SERVICIO_EXITOSO:IDX-A1"}
                               << JvtServiceInvoker::QUERY_STATION_SIGN;
    // The empty name still stands for one POST: the expected log is a list holding one empty
    // string, not an empty list.
    QTest::newRow("statistics without rows") << "ana"
                                             << "secreto"
                                             << "stats" << QStringList{"SERVICIO_EXITOSO"} << QString();
}

void TestRemoteService::queries()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QString, logged);
    m_account->setAccount(user, password, u"STARTMODE_LOGIN"_s);
    JvtServiceInvoker invoker;
    Outcomes out(invoker);
    send(invoker, out, query);
    QVERIFY(out.seen.isEmpty()); // nothing before the reply
    settle(out);
    QCOMPARE(out.seen, expected);
    // Exactly one POST, so a refused login is not tried again.
    QCOMPARE(amfPosts(), QStringList{logged});
    QCOMPARE(invoker.lastCalledMethod, QString(query == "list"_L1     ? "invoke"
                                               : query == "logout"_L1 ? "invokeLogout"
                                               : query == "sign"_L1   ? "invokeGetStationDownloadSign"
                                                                      : "invokeStatistics"));
}

void TestRemoteService::indexThroughTheServer()
{
    JvtServiceInvoker invoker;
    Outcomes out(invoker);
    // Set by hand because this test calls the invoker directly instead of through send().
    out.listQuery = true;
    invoker.invoke(QString(), u"-1"_s, QString());
    settle(out);
    QCOMPARE(out.seen.last(), ServicioXMLEvent::SERVICIO_XML_EVENT);
    QCOMPARE(out.firma, u"IDX-A1"_s);
    QStringList names;
    // Joining id and file name into one string checks that both belong to the same item.
    for (const RowItem &item : out.items)
        names << item.idunivoco + u"="_s + item.filename;
    QVERIFY2(names.contains(u"H101=200_cover101.png"_s), qPrintable(names.join(u' ')));
    QCOMPARE(out.items.first().idunivoco, u"TERMINALCONTROL"_s);
}

void TestRemoteService::statisticsReachTheServer()
{
    JvtServiceInvoker invoker;
    Outcomes out(invoker);
    // The second row carries a non-ASCII letter and an escaped ampersand, to check that both
    // survive the trip to the server's statistics file.
    invoker.invokeStatistics({*XmlElement::parse(u"<row IDPLAYLIST=\"9101\" TYPE=\"OPEN_CATALOG\" CLICKS=\"2\"/>"_s),
                              *XmlElement::parse(u"<row IDPLAYLIST=\"9102\" ITM_NOMBRE=\"Ñandú &amp; co\"/>"_s)});
    settle(out);
    QCOMPARE(out.seen, QStringList{ServicioEvent::SERVICIO_EXITOSO});
    QFile log(m_server->statsFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(u"9101"_s) && text.contains(u"OPEN_CATALOG"_s), qPrintable(text));
    // The file may hold the ampersand plain or escaped; either form is accepted.
    QVERIFY2(text.contains(u"Ñandú & co"_s) || text.contains(u"Ñandú &amp; co"_s), qPrintable(text));
}

void TestRemoteService::silentServerGetsFourSends()
{
    // With -1 the hold applies to each send of the list, so all four run into the timeout.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, u"hold"_s, 0, -1));
    JvtServiceInvoker invoker;
    invoker.setRequestTimeout(100);
    Outcomes out(invoker);
    invoker.invoke(QString(), u"-1"_s, QString());
    settle(out);
    // the moment of a fifth send passes, then the replies of all four come late
    QVERIFY(waitPastInterval(100));
    QVERIFY(m_server->releaseAndSettle(JvtServiceInvoker::QUERY_LIST) >= 0);
    QVERIFY(waitPastPostedEvents());
    // One error covers all four sends: the first and three re-sends, about 100 ms apart. The late
    // replies add nothing to it.
    QCOMPARE(out.seen, QStringList{JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR});
    QCOMPARE(amfPosts().size(), 4);
    // The counter is back at zero after giving up, so the next request starts with its full number
    // of re-sends.
    QCOMPARE(invoker.retryCount, 0u);
}

void TestRemoteService::twoTimeoutsThenAnswer()
{
    // Two sends are held, so they time out at about 150 and 300 ms and the third is answered,
    // which makes three POSTs.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_STATION_SIGN, u"hold"_s, 0, 2));
    JvtServiceInvoker invoker;
    invoker.setRequestTimeout(150);
    Outcomes out(invoker);
    invoker.invokeGetStationDownloadSign();
    settle(out);
    // late replies of the two abandoned sends are ignored
    QVERIFY(m_server->releaseAndSettle(JvtServiceInvoker::QUERY_STATION_SIGN) >= 0);
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(out.seen, QStringList{u"SERVICIO_EXITOSO:IDX-A1"_s});
    QCOMPARE(amfPosts().size(), 3);
    QCOMPARE(invoker.retryCount, 0u);

    // The next request on the same invoker has its three re-sends again.
    QVERIFY(m_server->reset());
    // A delay of 500 ms outlasts the 150 ms timeout, so three sends time out and the fourth, at
    // about 450 ms, is answered. Had the two earlier re-sends still counted, this request would
    // end in an error.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, u"delay"_s, 500, 3));
    // Without this, ended() would be true at once from the previous signature outcome.
    out.seen.clear();
    out.listQuery = true;
    invoker.invoke(QString(), u"-1"_s, QString());
    settle(out);
    QCOMPARE(out.seen, (QStringList{u"SERVICIO_EXITOSO"_s, ServicioXMLEvent::SERVICIO_XML_EVENT}));
    // The count covers only the second request, as the reset emptied the server's log.
    QCOMPARE(amfPosts().size(), 4);
}

// An answer that keeps coming on a slow line is no timeout, however long
// it takes as a whole.
void TestRemoteService::slowAnswerIsWaitedFor()
{
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, u"slow"_s, 300, 1));
    JvtServiceInvoker invoker;
    invoker.setRequestTimeout(300);
    Outcomes out(invoker);
    out.listQuery = true;
    QElapsedTimer clock;
    clock.start();
    invoker.invoke(QString(), u"-1"_s, QString());
    settle(out);
    // Confirms that the answer took more than twice the 300 ms timeout. With the single POST
    // below, this shows that the limit applies to silence on the line and not to the total time.
    QVERIFY2(clock.elapsed() > 600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(out.seen, (QStringList{u"SERVICIO_EXITOSO"_s, ServicioXMLEvent::SERVICIO_XML_EVENT}));
    QCOMPARE(amfPosts().size(), 1);
}

void TestRemoteService::failedReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::newRow("status 500") << "status" << 500;
    QTest::newRow("dropped") << "drop" << 10;
    QTest::newRow("bad zlib") << "bad-zlib" << 0;
    QTest::newRow("not xml") << "not-xml" << 0;
    QTest::newRow("no result") << "no-result" << 0;
}

void TestRemoteService::failedReplies()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    // The fault stays on, so a re-send would fail as well and show up as another POST. The single
    // POST expected below shows that a failed reply, unlike a timeout, is not retried.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, kind, value, -1));
    JvtServiceInvoker invoker;
    invoker.setRequestTimeout(2000);
    Outcomes out(invoker);
    invoker.invoke(QString(), u"-1"_s, QString());
    settle(out);
    QCOMPARE(out.seen, QStringList{JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR});
    QCOMPARE(amfPosts().size(), 1);
}

void TestRemoteService::failedSendLeavesNoAnswerHandler()
{
    Configuracion::resetAccountData();
    Configuracion::resetForTests(); // no selected server
    JvtServiceInvoker invoker;
    Outcomes out(invoker);
    invoker.invoke(QString(), u"-1"_s, QString());
    // Checked without settle(), since with no server selected the error has to come during the
    // call.
    QCOMPARE(out.seen, QStringList{JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR}); // before the call returned
    invoker.invokeLogout();
    QCOMPARE(out.seen.size(), 2);

    // A stray answer now finds no handler of the failed requests.
    const XmlElement ok = *XmlElement::parse(u"<q result=\"ok\"><data result=\"ok\"/></q>"_s);
    // Emitted directly on the invoker's channel, with ok results at both levels. A handler left
    // over from either failed request could respond to it and lengthen seen beyond two.
    emit invoker.srv()->invokeOK(JvtSrvInvokeOK(JvtSrvInvokeOK::SERVICE_INVOKE_OK, ok));
    QCOMPARE(out.seen.size(), 2);
    QVERIFY(waitPastPostedEvents());
    QVERIFY(amfPosts().isEmpty());
}

// A reply at the right address whose acknowledge names another message is a
// failed reply, whatever it holds, for each kind of query.
void TestRemoteService::replyToAnotherMessageFails_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("index") << "list";
    QTest::newRow("logout") << "logout";
    QTest::newRow("signature") << "sign";
    QTest::newRow("statistics") << "stats";
}

void TestRemoteService::replyToAnotherMessageFails()
{
    QFETCH(QString, query);
    // The fault is keyed on the endpoint and not on a query name, because the statistics POST has
    // no query name in the log. It applies once, so a re-send would be answered normally and
    // change both the outcome and the count.
    QVERIFY(m_server->addFault(u"messagebroker/amf"_s, u"stray-reply"_s, 0, 1));
    JvtServiceInvoker invoker;
    Outcomes out(invoker);
    send(invoker, out, query);
    settle(out);
    QCOMPARE(out.seen, QStringList{JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR});
    QCOMPARE(amfPosts().size(), 1);
}

void TestRemoteService::strayLogoutReplyKeepsTheAccount()
{
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LOGOUT, u"stray-reply"_s, 0, 1));
    QVERIFY(QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s));
    IndexSyncHelper task;
    // Both spies are attached before the task starts, so neither ending can be missed.
    QSignalSpy done(&task, &TaskObject::operationComplete);
    QSignalSpy failed(&task, &TaskObject::operationError);
    task.logoutStation();
    QTRY_COMPARE(done.size() + failed.size(), 1);
    QCOMPARE(failed.size(), 1);
    // The failed logout must leave the stored user and password as init() set them.
    QCOMPARE(Configuracion::getTerminal(), u"ana"_s);
    QCOMPARE(Configuracion::getPass(), u"secreto"_s);
}

// Every channel of the process sends the session cookie the server gave.
void TestRemoteService::channelsShareOneCookie()
{
    JvtServiceInvoker first;
    Outcomes one(first);
    first.invokeGetStationDownloadSign();
    settle(one);
    JvtServiceInvoker second;
    Outcomes two(second);
    second.invokeGetStationDownloadSign();
    settle(two);
    QStringList cookies;
    for (const auto &v : m_server->requests())
        cookies << v.toObject().value("cookie"_L1).toString();
    // This counts every logged request, not just the AMF posts, so the indexes below are the two
    // signature requests in order.
    QCOMPARE(cookies.size(), 2);
    QVERIFY2(cookies.at(1).startsWith(u"JSESSIONID="_s), qPrintable(cookies.join(u' ')));
    // The first request may carry a cookie of an earlier server on this host.
    QVERIFY(cookies.at(0).isEmpty() || cookies.at(0) == cookies.at(1));
}

// The test class is declared in this source file, so its moc code has to be included here, after
// the class.
QTEST_MAIN(TestRemoteService)
#include "tst_remote_service.moc"
