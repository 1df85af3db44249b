// The remoting channel against the local catalog server: the four queries,
// credentials and sessions, statistics recording and the injected faults.
#include "com/service/amf/AmfChannel.h"
#include "com/service/amf/ZlibStream.h"
#include "support/CatalogServer.h"
#include "support/QueryEnvelope.h"

#include <QtTest>

using namespace testquery;

namespace {
// The tests rely on two accounts in this folder: ana with the password secreto and no session at
// the start, and luis with the password clave, whose session is already held by DEVICE-OTHER.
const QString kFixture = QStringLiteral(QZM_TEST_FIXTURES "/catalog-server/basic");
} // namespace

// Tests reach the server through one of three helpers, depending on how much they need to control:
// call() takes ready-made bytes, send() takes queries and gives the raw outcome, and query() gives
// the parsed answer. Tests that need the request number or the signals use m_channel directly.
class TestCatalogServerQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void remotingRoundTrip();
    void indexRows();
    void catalogRows_data();
    void catalogRows();
    void credentialsAndSessions_data();
    void credentialsAndSessions();
    void sessionTakenAndReleased();
    void logoutRefusals();
    void statisticsRecorded();
    void stationSignature();
    void serverFaults();
    void faultsSeenFromClient_data();
    void faultsSeenFromClient();
    void abortSilencesRequest();

private:
    // The length travels beside the bytes and is not worked out here, so that serverFaults() can
    // state a wrong one.
    Outcome call(const QByteArray &bytes, qint64 length, const QString &operation = kOperation)
    {
        return invokeAndWait(*m_channel, bytes, length, operation);
    }
    // Gives the outcome before it is parsed, for tests that expect a fault or a damaged reply. The
    // timeout is in milliseconds.
    Outcome send(const QList<Attrs> &queries, int timeoutMs = 10000)
    {
        return sendQueries(*m_channel, queries, timeoutMs);
    }
    // Lends m_doc to ask() on each call, so that tests need no document of their own.
    Answer query(const QList<Attrs> &queries) { return ask(*m_channel, queries, m_doc); }

    // Members are destroyed in reverse order, so the channel goes before the server it talks to.
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AmfChannel> m_channel;
    QDomDocument m_doc;
};

void TestCatalogServerQueries::initTestCase()
{
    m_server = std::make_unique<CatalogServer>(kFixture);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
}

// Every test and every data row starts with an empty log, fresh sessions and a new channel. The
// new channel also has no cookie and no server id yet and numbers its requests from the beginning,
// which remotingRoundTrip() checks.
void TestCatalogServerQueries::init()
{
    QVERIFY(m_server->reset());
    QVERIFY(m_server->switchFixtures(kFixture)); // sessions start again
    m_channel = std::make_unique<AmfChannel>(m_server->amfUrl());
}

void TestCatalogServerQueries::remotingRoundTrip()
{
    // Before the first answer the channel has no id from the server and reports "nil"; the answer
    // to the first request replaces it.
    QCOMPARE(m_channel->dsId(), QStringLiteral("nil"));
    const Outcome first = send({{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "ana"}}});
    QVERIFY2(first.faultCode.isEmpty(), qPrintable(first.faultString));
    // The answer document comes as a byte array inside the message and still has to be unpacked,
    // which readAnswer() does elsewhere.
    QCOMPARE(first.body.metaType().id(), QMetaType::QByteArray);
    QCOMPARE(m_channel->dsId(), QStringLiteral("QZM-LOCAL-SERVER"));

    // The spy has to exist before the event loop runs again, or the result could arrive unseen.
    QSignalSpy results(m_channel.get(), &AmfChannel::result);
    // Invoked directly because the request number is needed here. The arguments are the compressed
    // envelope and its size before compression.
    const int second = m_channel->invoke("JvtDispatcher", "executeGroupSrvWebServiceBinary",
                                         {ZlibStream::compress(envelope({{{"idQuery", "getStationDownloadSign"}}})),
                                          int(envelope({{{"idQuery", "getStationDownloadSign"}}}).size())});
    QCOMPARE(second, 2); // response URIs count per channel
    QVERIFY(results.wait());
    // The first argument of the signal is the number that invoke() returned, so an answer can be
    // matched to its request.
    QCOMPARE(results.first().at(0).toInt(), 2);

    const QJsonArray log = m_server->requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].toObject().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(log[0].toObject().value("query").toString(), QStringLiteral("getStationDownloadSign"));
    // The first request has no session cookie to send. The server sets one in its answer, and the
    // second request brings it back.
    QVERIFY(log[0].toObject().value("cookie").toString().isEmpty());
    QVERIFY(log[1].toObject().value("cookie").toString().startsWith("JSESSIONID=")); // kept by the channel
}

void TestCatalogServerQueries::indexRows()
{
    // Leaves out catalog, filter and signature, which asks for the index: the control row first,
    // then one header row for each of ana's two catalogs.
    Answer a = query({catalogQuery("ana", "secreto", "DEV-1")});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.attr("result"), QStringLiteral("ok"));
    QCOMPARE(a.data().attribute("result"), QStringLiteral("ok"));
    QCOMPARE(a.prm().attribute("resultSeverity"), QStringLiteral("O"));
    QCOMPARE(a.prm().attribute("ACCESS_MODE"), QStringLiteral("STARTMODE_LOGIN"));
    QCOMPARE(a.rowIds(), QStringList({"TERMINALCONTROL", "H101", "H102"}));
    const QDomElement control = a.control();
    QCOMPARE(control.attribute("TEXTO6"), QStringLiteral("OK"));
    // This is the index signature. A client that sends it back later, as the second query below
    // does, is spared the rows it already has.
    QCOMPARE(control.attribute("ACTUALIZADO"), QStringLiteral("IDX-A1"));
    QCOMPARE(control.attribute("SEND_STATISTICS"), QStringLiteral("1"));
    QCOMPARE(control.attribute("NOT_SHARE"), QStringLiteral("0"));
    // Row 0 is the control row, so index 2 is H102.
    QCOMPARE(a.rows()[2].attribute("ACTUALIZADO_CATALOG"), QStringLiteral("C102-7"));
    // Header rows travel as written, attributes in their order.
    QVERIFY2(a.raw.contains(R"(<row IDUNIVOCO="H101" IDSCHEDULER="9101" CATALOG_ID="101" APP=)"), qPrintable(a.raw));

    // With the current index signature: the control row alone.
    a = query({catalogQuery("ana", "secreto", "DEV-1", "-1", "", "IDX-A1")});
    // IDX-A1 equals the signature read above, so H101 and H102 are left out. The status is still
    // OK: an index without changes is not an error.
    QCOMPARE(a.rowIds(), QStringList({"TERMINALCONTROL"}));
    QCOMPARE(a.control().attribute("TEXTO6"), QStringLiteral("OK"));
    // An older signature: the whole index again.
    a = query({catalogQuery("ana", "secreto", "DEV-1", "-1", "HEADER", "IDX-OLD")});
    QCOMPARE(a.rowIds(), QStringList({"TERMINALCONTROL", "H101", "H102"}));
}

// A row gives account, catalog and filter, then the row ids expected in their order. HEADER picks
// the H rows, BODY picks the others, and an empty filter gives both. The control row comes first
// in each case.
void TestCatalogServerQueries::catalogRows_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("header") << "ana"
                            << "secreto"
                            << "101"
                            << "HEADER" << QStringList{"TERMINALCONTROL", "H101"};
    QTest::newRow("body") << "ana"
                          << "secreto"
                          << "101"
                          << "BODY" << QStringList{"TERMINALCONTROL", "P1011", "R1011"};
    QTest::newRow("every row") << "ana"
                               << "secreto"
                               << "101"
                               << "" << QStringList{"TERMINALCONTROL", "H101", "P1011", "R1011"};
    // 9102 is not a catalog number but the scheduler id of catalog 102; either one finds the
    // catalog.
    QTest::newRow("by scheduler id") << "ana"
                                     << "secreto"
                                     << "9102"
                                     << "BODY" << QStringList{"TERMINALCONTROL", "D1021"};
    // -1 stands for every catalog of the account.
    QTest::newRow("headers of every catalog") << "ana"
                                              << "secreto"
                                              << "-1"
                                              << "HEADER" << QStringList{"TERMINALCONTROL", "H101", "H102"};
    // Catalog 101 exists but belongs to ana. For luis the answer is the same as for the unknown
    // catalog below: the control row alone, with status OK.
    QTest::newRow("catalog of another account") << "luis"
                                                << "clave"
                                                << "101"
                                                << "" << QStringList{"TERMINALCONTROL"};
    QTest::newRow("unknown catalog") << "ana"
                                     << "secreto"
                                     << "999"
                                     << "" << QStringList{"TERMINALCONTROL"};
}

void TestCatalogServerQueries::catalogRows()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, catalog);
    QFETCH(QString, filter);
    QFETCH(QStringList, rows);
    // The session of luis is held by DEVICE-OTHER. From DEV-1 he would get NOK_SESSION, and the
    // test would no longer be about the rows.
    const QString device = user == u"luis" ? QStringLiteral("DEVICE-OTHER") : QStringLiteral("DEV-1");
    const Answer a = query({catalogQuery(user, pass, device, catalog, filter)});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.rowIds(), rows);
    QCOMPARE(a.control().attribute("TEXTO6"), QStringLiteral("OK"));
}

void TestCatalogServerQueries::credentialsAndSessions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("status");
    QTest::newRow("right password") << "ana"
                                    << "secreto"
                                    << "DEV-1"
                                    << "OK";
    // Differs from the right password in the first letter only, so it shows that case counts.
    QTest::newRow("wrong password") << "ana"
                                    << "Secreto"
                                    << "DEV-1"
                                    << "NOK_LOGIN";
    QTest::newRow("empty password") << "ana"
                                    << ""
                                    << "DEV-1"
                                    << "NOK_LOGIN";
    QTest::newRow("unknown account") << "nadie"
                                     << "secreto"
                                     << "DEV-1"
                                     << "NOK_LOGIN";
    // Name and password are right here; the device alone is the reason for the refusal.
    QTest::newRow("session held by another device") << "luis"
                                                    << "clave"
                                                    << "DEV-1"
                                                    << "NOK_SESSION";
    QTest::newRow("the device holding the session") << "luis"
                                                    << "clave"
                                                    << "DEVICE-OTHER"
                                                    << "OK";
    // Both reasons to refuse apply at once, password and device. NOK_LOGIN shows that the password
    // is judged first.
    QTest::newRow("wrong password beats the session") << "luis"
                                                      << "x"
                                                      << "DEV-1"
                                                      << "NOK_LOGIN";
}

void TestCatalogServerQueries::credentialsAndSessions()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, device);
    QFETCH(QString, status);
    const Answer a = query({catalogQuery(user, pass, device)});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.control().attribute("TEXTO6"), status);
    // A refused login must reveal nothing of the catalogs: no rows beside the control row, and no
    // index signature either.
    if (status != u"OK") {
        QCOMPARE(a.rowIds(), QStringList{"TERMINALCONTROL"});
        QVERIFY(a.control().attribute("ACTUALIZADO").isEmpty());
    }
}

void TestCatalogServerQueries::sessionTakenAndReleased()
{
    // Asking for the index is what takes the session; there is no separate login query. DEV-A
    // holds it from here on, so the same right password is refused on DEV-B until DEV-A logs out.
    QCOMPARE(query({catalogQuery("ana", "secreto", "DEV-A")}).control().attribute("TEXTO6"), QStringLiteral("OK"));
    QCOMPARE(query({catalogQuery("ana", "secreto", "DEV-B")}).control().attribute("TEXTO6"),
             QStringLiteral("NOK_SESSION"));
    Answer out = query({logoutQuery("ana", "secreto", "DEV-A")});
    QCOMPARE(out.prm().attribute("resultSeverity"), QStringLiteral("O"));
    // Shows that the logout freed the session and did not merely report success.
    QCOMPARE(query({catalogQuery("ana", "secreto", "DEV-B")}).control().attribute("TEXTO6"), QStringLiteral("OK"));
}

void TestCatalogServerQueries::logoutRefusals()
{
    // A wrong password. The query itself ran, so the answer and its data element say ok; the
    // refusal is found only in severity E and its code, here 1.
    Answer a = query({logoutQuery("ana", "mal", "DEV-1")});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.data().attribute("result"), QStringLiteral("ok"));
    QCOMPARE(a.prm().attribute("resultSeverity"), QStringLiteral("E"));
    QCOMPARE(a.prm().attribute("resultCode"), QStringLiteral("1"));
    // The right password from a device that does not hold the session. This refusal has the code
    // -1, which tells it from the wrong password.
    a = query({logoutQuery("luis", "clave", "DEV-1")});
    QCOMPARE(a.prm().attribute("resultSeverity"), QStringLiteral("E"));
    QCOMPARE(a.prm().attribute("resultCode"), QStringLiteral("-1"));
    // The refused logout left luis's session where it was.
    QCOMPARE(query({catalogQuery("luis", "clave", "DEV-1")}).control().attribute("TEXTO6"),
             QStringLiteral("NOK_SESSION"));
}

void TestCatalogServerQueries::statisticsRecorded()
{
    // Clears what earlier runs may have left, because the lines are counted below.
    QFile::remove(m_server->statsFile());
    // The name holds an ampersand and an accented letter, so it comes back unchanged only if both
    // the escaping and the encoding hold on the way to the server and into the file.
    const Attrs row1{{"idQuery", "insertQZMStatisticLOG"},
                     {"IDPLAYLIST", "9101"},
                     {"TYPE", "PAGE"},
                     {"CAT_NOMBRE", "Primavera & más"},
                     {"CLICKS", "3"}};
    const Attrs row2{{"idQuery", "insertQZMStatisticLOG"}, {"IDPLAYLIST", "9102"}, {"TYPE", "ITEM"}};
    // Two rows in one request become two lines, in the order in which they were sent.
    Answer a = query({row1, row2});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.attr("result"), QStringLiteral("ok"));

    QFile file(m_server->statsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 3); // two rows and the last line feed
    QDomDocument first;
    // Each line is a small XML document of its own, so a single line can be parsed without the
    // rest.
    QVERIFY(first.setContent(lines[0]));
    QCOMPARE(first.documentElement().attribute("IDPLAYLIST"), QStringLiteral("9101"));
    QCOMPARE(first.documentElement().attribute("CAT_NOMBRE"), QStringLiteral("Primavera & más"));
    QCOMPARE(first.documentElement().attribute("CLICKS"), QStringLiteral("3"));
    // idQuery chooses the query to run and is not part of the statistics, so it is not recorded.
    QVERIFY(!first.documentElement().hasAttribute("idQuery"));
    QVERIFY(lines[1].contains(R"(IDPLAYLIST="9102" TYPE="ITEM")"));

    // An empty query document is answered ok and records nothing.
    file.close();
    a = query({});
    QCOMPARE(a.attr("result"), QStringLiteral("ok"));
    QCOMPARE(QFileInfo(m_server->statsFile()).size(), file.size());
}

void TestCatalogServerQueries::stationSignature()
{
    // Asks with the name alone, without password or device. The signature is the same IDX-A1 that
    // the control row of the index carries, so a client can compare it before it asks for the
    // index.
    Answer a = query({{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "ana"}}});
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.data().attribute("result"), QStringLiteral("ok"));
    QCOMPARE(a.prm().attribute("OUT_ACTUALIZADO"), QStringLiteral("IDX-A1"));
    a = query({{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "nadie"}}});
    // An unknown name is an error inside a normal answer, not a fault of the channel.
    QCOMPARE(a.data().attribute("result"), QStringLiteral("error"));
}

// Requests the server cannot run come back as error messages with their code.
void TestCatalogServerQueries::serverFaults()
{
    const QByteArray text = envelope({{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "ana"}}});
    // The content is sound and only the operation is unknown, which has a code of its own. The two
    // requests after it name a known operation and fail on their content.
    Outcome out = call(ZlibStream::compress(text), text.size(), "noSuchOperation");
    QCOMPARE(out.faultCode, QStringLiteral("Server.ResourceUnavailable"));
    // The stated size is one byte short of what the data unpacks to, so the server does compare
    // the two.
    out = call(ZlibStream::compress(text), text.size() - 1);
    QCOMPARE(out.faultCode, QStringLiteral("Server.Processing"));
    // The size is right this time, but the text was sent without being compressed.
    out = call(text, text.size());
    QCOMPARE(out.faultCode, QStringLiteral("Server.Processing"));
}

// The value depends on the kind: milliseconds for delay, the status code for status, the bytes
// sent before the cut for drop, and the bytes announced too many for wrong-length. The other kinds
// have 0. An empty faultCode means that the channel delivers the reply as a result, and problem
// then says what readAnswer() finds wrong with it.
void TestCatalogServerQueries::faultsSeenFromClient_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("faultCode");
    QTest::addColumn<QString>("problem");
    QTest::newRow("delay past the timeout") << "delay" << 3000 << "Client.Error.RequestTimeout"
                                            << "";
    QTest::newRow("status 500") << "status" << 500 << "Channel.Call.Failed"
                                << "";
    QTest::newRow("status 404") << "status" << 404 << "Channel.Call.Failed"
                                << "";
    QTest::newRow("dropped after 12 bytes") << "drop" << 12 << "Channel.Call.Failed"
                                            << "";
    QTest::newRow("length announced too long") << "wrong-length" << 40 << "Channel.Call.Failed"
                                               << "";
    // Both columns are empty: a reply without a length is still read whole and accepted.
    QTest::newRow("no length") << "no-length" << 0 << ""
                               << "";
    QTest::newRow("reply not zlib") << "bad-zlib" << 0 << ""
                                    << "not zlib";
    QTest::newRow("reply not xml") << "not-xml" << 0 << ""
                                   << "not xml";
    QTest::newRow("reply without result") << "no-result" << 0 << ""
                                          << "no result";
}

void TestCatalogServerQueries::faultsSeenFromClient()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QFETCH(QString, faultCode);
    QFETCH(QString, problem);
    // A query is matched by its name here, as a content file is by its file name. The count of 1
    // leaves the second request below untouched.
    QVERIFY(m_server->addFault("getStationDownloadSign", kind, value, 1));
    const QList<Attrs> q{{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "ana"}}};
    // Only the delay needs a short limit: 300 ms against the 3000 ms the server waits. The other
    // kinds get 10 seconds, so that a slow machine does not turn them into timeouts.
    const Outcome out = send(q, kind == u"delay" ? 300 : 10000);
    // Even a failed request has to end in a signal. Without this check a request that never came
    // back could pass where no fault code is expected.
    QVERIFY(out.answered);
    QCOMPARE(out.faultCode, faultCode);
    if (faultCode.isEmpty()) {
        QDomDocument doc;
        const Answer a = readAnswer(out.body, doc);
        QCOMPARE(a.problem, problem);
    }
    // The fault was used up: the next request is answered normally.
    const Answer a = query(q);
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.prm().attribute("OUT_ACTUALIZADO"), QStringLiteral("IDX-A1"));
}

void TestCatalogServerQueries::abortSilencesRequest()
{
    // The delay gives abort() time to act while the first request is still open.
    QVERIFY(m_server->addFault("getStationDownloadSign", "delay", 200, 1));
    m_channel->setRequestTimeout(100);
    QSignalSpy results(m_channel.get(), &AmfChannel::result);
    QSignalSpy faults(m_channel.get(), &AmfChannel::fault);
    const QByteArray text = envelope({{{"idQuery", "getStationDownloadSign"}, {"NOMBRE", "ana"}}});
    const int id = m_channel->invoke("JvtDispatcher", "executeGroupSrvWebServiceBinary",
                                     {ZlibStream::compress(text), int(text.size())});
    // Called before the event loop runs again, so no answer to the first request can have been
    // delivered yet.
    m_channel->abort(id);
    // A later request on the same channel still answers, and only it does.
    m_channel->setRequestTimeout(10000);
    // Whichever of the two requests meets the delay, this one still answers: its limit is 10000 ms
    // and the delay only 200 ms.
    const int next = m_channel->invoke("JvtDispatcher", "executeGroupSrvWebServiceBinary",
                                       {ZlibStream::compress(text), int(text.size())});
    QVERIFY(results.wait());
    QCOMPARE(results.size(), 1);
    // The number shows that the single result belongs to the second request and not to the aborted
    // one.
    QCOMPARE(results.first().at(0).toInt(), next);
    // The abort is not reported as a fault either, so a caller that gives up a request gets no
    // signal for it.
    QVERIFY(faults.isEmpty());
}

// No window is needed, so a QCoreApplication is enough; its event loop drives the channel and the
// signal spies.
QTEST_GUILESS_MAIN(TestCatalogServerQueries)
#include "tst_catalogserver_queries.moc"
