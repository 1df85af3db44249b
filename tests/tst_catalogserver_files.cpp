// Content files of the local catalog server: ranges, missing files, the
// request log and each injected fault as a client sees it.
#include "support/CatalogServer.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>
#include <functional>

namespace {
// The folder the shared server starts on. Tests that switch it to another folder switch back to
// this one at their end, because the server outlives the single test.
const QString kFixture = QStringLiteral(QZM_TEST_FIXTURES "/catalog-server/basic");

// Builds the text expected for docs/sample.txt: 1000 bytes of repeating digits. The digit at
// offset n is n % 10, so a slice that starts one byte off shows: offset 994 begins with 4, offset
// 993 with 3.
QByteArray sampleText()
{
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += char('0' + i % 10);
    return text;
}

// What one GET through Qt's HTTP layer brought back, copied out of the reply so that it outlives
// it. A status of 0 means that no HTTP status arrived, as when the client times out first.
struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentRange;
    // Kept apart from length because a missing header also converts to the number 0; this flag is
    // what tells a missing length from an announced length of zero.
    bool hasLength = false;
    qint64 length = -1;
    QByteArray etag;
    QByteArray lastModified;
};

// Sends one GET and runs the event loop until the reply finishes or 10 seconds pass. An empty
// range or ifRange leaves its header out, and a timeoutMs of 0 sets no transfer timeout. An HTTP
// error does not fail here; the caller compares status and error itself.
Fetched fetch(const QUrl &url, const QByteArray &range = {}, int timeoutMs = 0, const QByteArray &ifRange = {})
{
    // A manager for each call, so no connection or cookie of an earlier fetch carries over.
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("range", range);
    if (!ifRange.isEmpty())
        request.setRawHeader("If-Range", ifRange);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = nam.get(request);
    Fetched f;
    // Collects the body as it arrives. The handler holds f by reference, so the reply is deleted
    // before f is returned.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { f.body += reply->readAll(); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000))
        qWarning("no answer");
    // A reply ended by the transfer timeout is already closed, and reading a closed device gives
    // only a warning. Otherwise this takes the bytes that no readyRead call has picked up.
    if (reply->isOpen())
        f.body += reply->readAll();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.error = reply->error();
    f.contentRange = reply->rawHeader("Content-Range");
    f.hasLength = reply->hasRawHeader("Content-Length");
    f.length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    f.etag = reply->rawHeader("ETag");
    f.lastModified = reply->rawHeader("Last-Modified");
    delete reply;
    return f;
}

// One GET sent on a plain socket and read until the server closes: what the
// server put on the wire, without an HTTP layer that might send the request
// again or take a cut body for a whole one.
struct Raw {
    QByteArray head;
    QByteArray body;
    bool closedByServer = false;
    // Returns the value of the first header with this name, in any letter case, or an empty array.
    // A status line such as "HTTP/1.1 200 OK" is passed over because it has no colon, and trimming
    // removes the \r left by splitting at \n.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// beforeReading runs once the request has been sent, before the first read.
Raw fetchRaw(quint16 port, const QByteArray &path, const std::function<bool()> &beforeReading = {})
{
    Raw r;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Without a connection the caller gets an empty Raw, so its check of the status line fails.
    if (!socket.waitForConnected(5000))
        return r;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // write() only queues the bytes. They have to be sent first, because beforeReading may wait
    // until the server has read the request. If it returns false, nothing is read and the answer
    // stays empty.
    if (beforeReading && (!socket.waitForBytesWritten(5000) || !beforeReading()))
        return r;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // One wait lasts at most a second, so the 10 second limit is checked even while the server is
    // silent.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
        socket.waitForReadyRead(1000);
        answer += socket.readAll();
    }
    // If the close was noticed during beforeReading, the loop above does not run at all; the
    // answer then still sits in the socket's buffer and is read here.
    answer += socket.readAll();
    // A socket still connected here means that the loop ran out of time.
    r.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    // Without a blank line end is -1 and the body stays empty. Otherwise the 4 skips the two line
    // breaks, so that the body starts at its own first byte and can be compared exactly.
    const qsizetype end = answer.indexOf("\r\n\r\n");
    r.head = answer.left(end);
    r.body = end < 0 ? QByteArray() : answer.mid(end + 4);
    return r;
}
} // namespace

// Qt Test calls initTestCase once, init before every test function and data row, and a slot ending
// in _data to supply the rows of its test. Apart from faultFromCommandLine the tests share one
// server, so what a test changes there has to be undone.
class TestCatalogServerFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void ranges_data();
    void ranges();
    void pathOutsideContentFolder();
    void symbolicLinksOutOfTheContentFolder();
    void validatorsAndIfRange();
    void requestLogAndReset();
    void statusFaultCountsDown();
    void droppedConnection_data();
    void droppedConnection();
    void wrongLength();
    void missingLength();
    void delayPastClientTimeout();
    void switchFixtures();
    void faultFromCommandLine();

private:
    std::unique_ptr<CatalogServer> m_server;
};

void TestCatalogServerFiles::initTestCase()
{
    m_server = std::make_unique<CatalogServer>(kFixture);
    // When this fails Qt Test runs none of the test functions, so the reason for the failed start
    // is reported once.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
}

// Empties the request log, which requestLogAndReset and droppedConnection need in order to find
// one entry after one request.
void TestCatalogServerFiles::init() { QVERIFY(m_server->reset()); }

// A row holds a path, the Range header to send and the exact answer expected. An empty range sends
// no header at all.
void TestCatalogServerFiles::ranges_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");
    const QByteArray text = sampleText();
    QTest::newRow("whole file") << "docs/sample.txt" << QByteArray() << 200 << text << QByteArray();
    QTest::newRow("from zero") << "docs/sample.txt" << QByteArray("bytes=0-") << 206 << text
                               << QByteArray("bytes 0-999/1000");
    QTest::newRow("first bytes") << "docs/sample.txt" << QByteArray("bytes=0-9") << 206 << text.left(10)
                                 << QByteArray("bytes 0-9/1000");
    // Both ends in Content-Range are inclusive: from 994 of 1000 bytes, six are left, 994 to 999.
    QTest::newRow("resume from offset") << "docs/sample.txt" << QByteArray("bytes=994-") << 206 << text.mid(994)
                                        << QByteArray("bytes 994-999/1000");
    // The last byte is at 999, so 1000 names nothing. The 416 still gives the total, from which a
    // client that has 1000 bytes can tell that it has the whole file.
    QTest::newRow("offset at the end") << "docs/sample.txt" << QByteArray("bytes=1000-") << 416 << QByteArray()
                                       << QByteArray("bytes */1000");
    // Numbers past what fits are large, not 0.
    QTest::newRow("end past any length") << "docs/sample.txt" << QByteArray("bytes=990-99999999999999999999") << 206
                                         << text.mid(990) << QByteArray("bytes 990-999/1000");
    // Twenty nines do not fit in 64 bits. Read as 0, this start would give the whole file with
    // 206.
    QTest::newRow("start past any length") << "docs/sample.txt" << QByteArray("bytes=99999999999999999999-") << 416
                                           << QByteArray() << QByteArray("bytes */1000");
    QTest::newRow("missing file") << "docs/none.txt" << QByteArray() << 404 << QByteArray("not found\n")
                                  << QByteArray();
}

void TestCatalogServerFiles::ranges()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);
    const Fetched f = fetch(QUrl(m_server->webUrl().toString() + path), range);
    QCOMPARE(f.status, status);
    QCOMPARE(f.body, body);
    QCOMPARE(f.contentRange, contentRange);
}

void TestCatalogServerFiles::pathOutsideContentFolder()
{
    // Sent raw: a client library would fold the dot segments away.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    // The first ".." leaves docs and the second leaves the content folder, beside which a fixture
    // keeps accounts.txt.
    socket.write("GET /JVT/docs/../../accounts.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    // Ends when the server closes the connection or after five seconds without data.
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
    QVERIFY(!answer.contains("secreto"));
}

void TestCatalogServerFiles::requestLogAndReset()
{
    fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt"), "bytes=5-");
    const QJsonArray log = m_server->requests();
    // The log holds the path with its /JVT prefix and the range just as it was sent.
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(entry.value("path").toString(), QStringLiteral("/JVT/docs/sample.txt"));
    QCOMPARE(entry.value("range").toString(), QStringLiteral("bytes=5-"));
    QVERIFY(m_server->reset());
    QVERIFY(m_server->requests().isEmpty());
}

void TestCatalogServerFiles::statusFaultCountsDown()
{
    // The fault names a file, a kind, a value and how many answers it spoils. Both spoiled answers
    // are 500, with a range or without; the third request gets the file.
    QVERIFY(m_server->addFault("sample.txt", "status", 500, 2));
    const QUrl url(m_server->webUrl().toString() + "docs/sample.txt");
    QCOMPARE(fetch(url).status, 500);
    QCOMPARE(fetch(url, "bytes=3-").status, 500);
    const Fetched third = fetch(url);
    QCOMPARE(third.status, 200);
    QCOMPARE(third.body, sampleText());
    // A fault for another path leaves this one alone.
    QVERIFY(m_server->addFault("other.txt", "status", 416, -1));
    QCOMPARE(fetch(url).status, 200);
    // An unknown kind is refused with false, so a misspelt one shows only where the result is
    // checked.
    QVERIFY(!m_server->addFault("sample.txt", "no-such-kind", 0, 1));
}

void TestCatalogServerFiles::droppedConnection_data()
{
    // The cut is read as it comes, or only once the server has closed the
    // connection, as a client held up on a busy machine first looks.
    QTest::addColumn<bool>("readAfterClose");
    QTest::newRow("read as it comes") << false;
    QTest::newRow("read after the close") << true;
}

void TestCatalogServerFiles::droppedConnection()
{
    QFETCH(bool, readAfterClose);
    // Added for the same single request as the drop below; releaseAndAwaitClose() ends the hold.
    if (readAfterClose)
        QVERIFY(m_server->addFault("sample.txt", "hold", 0, 1));
    QVERIFY(m_server->addFault("sample.txt", "drop", 100, 1));
    // Qt's HTTP layer reports such a cut as an error or, depending on timing,
    // as a normal end; the client code judges the length itself. Here the
    // bytes on the wire are what shows the fault.
    const Raw r = fetchRaw(m_server->port(), "/JVT/docs/sample.txt", [&]() -> bool {
        if (!readAfterClose)
            return true;
        // the request is in the log once the server has read it
        if (!QTest::qWaitFor([&] { return m_server->requests().size() == 1; }))
            return false;
        return m_server->releaseAndAwaitClose("sample.txt");
    });
    QVERIFY2(r.head.startsWith("HTTP/1.1 200"), r.head.constData());
    // The head still promises 1000 bytes while 100 follow. Only comparing the two reveals the cut.
    QCOMPARE(r.header("Content-Length"), QByteArray("1000"));
    QCOMPARE(r.body, sampleText().left(100));
    QVERIFY(r.closedByServer);
    // Used up: the next answer is whole.
    QCOMPARE(fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt")).body, sampleText());
}

void TestCatalogServerFiles::wrongLength()
{
    QVERIFY(m_server->addFault("sample.txt", "wrong-length", 50, 1));
    // The whole file under a length 50 bytes too long, then the close.
    const Raw r = fetchRaw(m_server->port(), "/JVT/docs/sample.txt");
    QVERIFY2(r.head.startsWith("HTTP/1.1 200"), r.head.constData());
    // The true 1000 bytes plus the 50 of the fault.
    QCOMPARE(r.header("Content-Length"), QByteArray("1050"));
    QCOMPARE(r.body, sampleText());
    QVERIFY(r.closedByServer);
    QCOMPARE(fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt")).body, sampleText());
}

void TestCatalogServerFiles::missingLength()
{
    QVERIFY(m_server->addFault("sample.txt", "no-length", 0, 1));
    const Fetched f = fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt"));
    QCOMPARE(f.status, 200);
    QVERIFY(!f.hasLength);
    QCOMPARE(f.body, sampleText());
}

void TestCatalogServerFiles::delayPastClientTimeout()
{
    QVERIFY(m_server->addFault("sample.txt", "delay", 2000, 1));
    QElapsedTimer clock;
    clock.start();
    const Fetched f = fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt"), {}, 150);
    QCOMPARE(f.error, QNetworkReply::OperationCanceledError);
    // The limit lies well above the client's 150 ms and below the server's 2000 ms, so passing it
    // shows that the client gave up without waiting for the answer.
    QVERIFY(clock.elapsed() < 1500);
}

// What a path names is judged by its real path: a link that leads out of the
// content folder is not served, one that stays inside is.
void TestCatalogServerFiles::symbolicLinksOutOfTheContentFolder()
{
    QTemporaryDir other;
    QTemporaryDir outside;
    // Laid out like a fixture, with accounts.txt beside the content folder. The links lead to a
    // second temporary folder that shares no parent folder with the content.
    QVERIFY(QDir().mkpath(other.filePath("content/docs")));
    QVERIFY(writeFileBytes(other.filePath("accounts.txt"), "ana|secreto|IDX-A2|1|0||\n"));
    QVERIFY(writeFileBytes(other.filePath("content/docs/inside.txt"), "inside"));
    QVERIFY(writeFileBytes(outside.filePath("secret.txt"), "secret"));
    QVERIFY(QFile::link(outside.filePath("secret.txt"), other.filePath("content/docs/file-link.txt")));
    // Here the link is in the middle of the requested path and the last name is an ordinary file,
    // so a check of the last name alone would let it through.
    QVERIFY(QFile::link(outside.path(), other.filePath("content/folder-link")));
    QVERIFY(QFile::link(other.filePath("content/docs/inside.txt"), other.filePath("content/inner-link.txt")));
    QVERIFY(m_server->switchFixtures(other.path()));
    const QString base = m_server->webUrl().toString();
    QCOMPARE(fetch(QUrl(base + "docs/file-link.txt")).status, 404);
    QCOMPARE(fetch(QUrl(base + "folder-link/secret.txt")).status, 404);
    const Fetched inner = fetch(QUrl(base + "inner-link.txt"));
    QCOMPARE(inner.status, 200);
    QCOMPARE(inner.body, QByteArray("inside"));
    // The temporary folder is deleted when this test returns, so the server has to leave it first.
    QVERIFY(m_server->switchFixtures(kFixture));
}

// Content files carry both validators; If-Range keeps a range only for the
// version it names.
void TestCatalogServerFiles::validatorsAndIfRange()
{
    const QUrl url(m_server->webUrl().toString() + "docs/sample.txt");
    const Fetched whole = fetch(url);
    // An ETag is written in quotes; a size above 2 rules out an empty pair.
    QVERIFY(whole.etag.startsWith('"') && whole.etag.endsWith('"') && whole.etag.size() > 2);
    QVERIFY(!whole.lastModified.isEmpty());
    const QByteArray text = sampleText();
    const Fetched sameTag = fetch(url, "bytes=994-", 0, whole.etag);
    QCOMPARE(sameTag.status, 206);
    QCOMPARE(sameTag.body, text.mid(994));
    const Fetched sameDate = fetch(url, "bytes=994-", 0, whole.lastModified);
    QCOMPARE(sameDate.status, 206);
    // A tag that does not match turns the request into one for the whole file: 200 and 1000 bytes,
    // not the six from 994. A client that resumes can then start over and does not join two
    // versions.
    const Fetched otherTag = fetch(url, "bytes=994-", 0, "\"another version\"");
    QCOMPARE(otherTag.status, 200);
    QCOMPARE(otherTag.body, text);
    QCOMPARE(otherTag.etag, whole.etag);
}

void TestCatalogServerFiles::switchFixtures()
{
    QTemporaryDir other;
    QVERIFY(QDir().mkpath(other.filePath("content/docs")));
    QFile accounts(other.filePath("accounts.txt"));
    QVERIFY(accounts.open(QIODevice::WriteOnly));
    accounts.write("ana|secreto|IDX-A2|1|0||\n");
    accounts.close();
    QFile changed(other.filePath("content/docs/sample.txt"));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write("changed");
    // Closing writes out what is still buffered, so the server finds the complete file.
    changed.close();

    QVERIFY(m_server->switchFixtures(other.path()));
    QCOMPARE(fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt")).body, QByteArray("changed"));
    QVERIFY(!m_server->switchFixtures(other.filePath("missing")));
    QVERIFY(m_server->switchFixtures(kFixture));
    QCOMPARE(fetch(QUrl(m_server->webUrl().toString() + "docs/sample.txt")).body, sampleText());
}

void TestCatalogServerFiles::faultFromCommandLine()
{
    // A server of its own, because the option is given at the start. The text holds name, kind,
    // value and count in the order addFault() takes them: one 503, then the file.
    CatalogServer server(kFixture, {"--fault", "sample.txt:status:503:1"});
    QVERIFY2(server.isRunning(), qPrintable(server.startError()));
    const QUrl url(server.webUrl().toString() + "docs/sample.txt");
    QCOMPARE(fetch(url).status, 503);
    QCOMPARE(fetch(url).status, 200);
    // The kind that addFault() refuses on a running server keeps this one from starting.
    CatalogServer refused(kFixture, {"--fault", "sample.txt:no-such-kind"});
    QVERIFY(!refused.isRunning());
}

// Runs the tests under a QCoreApplication, which gives them an event loop without a display. The
// moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogServerFiles)
#include "tst_catalogserver_files.moc"
