/*
 * Checks an HTTP GET client and its connection pool against a loopback server that plays back
 * scripted bytes. Each test sets up a script and a pool, then either calls fetch, which runs one
 * request to its end and returns what was seen, or drives an HttpGet itself when it has to hold
 * back reading or abort. The server lives in the test's own thread, so it accepts, reads and
 * answers only while a test waits in the event loop. Checks rest on both sides: the client's
 * result, and the requests and connections the server counted.
 */
#include "com/descargas/HttpGet.h"

#include "support/Waits.h"
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// One scripted answer: its bytes, written in pieces of `piece` bytes on
// separate turns of the event loop (0: at once), and whether the connection
// closes after it.
struct Answer {
    QByteArray bytes;
    int piece = 0;
    bool close = false;
};

// A loopback server that answers each request in turn with the next answer
// of its script and counts the connections it accepts.
class ScriptedServer : public QObject {
public:
    explicit ScriptedServer(QList<Answer> script) : m_script(std::move(script))
    {
        // No port is given, so the system picks a free one; url() reads it back from the listening
        // server.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                connect(s, &QIODevice::readyRead, this, [this, s] { onReadable(s); });
                // Deleting the socket once it disconnects is what turns the QPointer in send()
                // null.
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString &path = QStringLiteral("/f.bin")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections = 0;
    // Heads of the requests in order of arrival over all connections, without the closing blank
    // line. The count also picks the next answer.
    QList<QByteArray> requests;
    // Answers written to their end, or given up because the client went.
    int answersEnded = 0;

private:
    // A request may arrive in parts or several at once, so bytes gather per socket until a blank
    // line ends a head. A GET carries no body, so the next request starts right after it.
    void onReadable(QTcpSocket *s)
    {
        QByteArray &in = m_pending[s];
        in += s->readAll();
        qsizetype end;
        while ((end = in.indexOf("\r\n\r\n")) >= 0) {
            requests.append(in.left(end));
            in.remove(0, end + 4);
            // The request is already in the list, so the first one has size 1 and takes answer 0.
            // Past the end of the script a closing 500 is sent, so an unexpected request shows up
            // as a wrong status instead of a stall.
            const Answer a = m_script.value(requests.size() - 1, Answer{"HTTP/1.1 500 No script\r\n\r\n", 0, true});
            send(s, a, 0);
        }
    }
    // Writes one piece and schedules itself for the next. The socket is held by QPointer because
    // it may be deleted between two pieces.
    void send(QPointer<QTcpSocket> s, const Answer &a, qsizetype from)
    {
        if (!s) {
            ++answersEnded;
            return;
        }
        // With 20 bytes in pieces of 3, `from` runs 0, 3, up to 18, where mid() yields the last 2
        // bytes. An empty answer writes nothing and goes straight on to the close.
        const qsizetype n = a.piece > 0 ? a.piece : a.bytes.size();
        s->write(a.bytes.mid(from, n));
        // Hands the piece to the system now, so that it does not wait in Qt's buffer and merge
        // with the next one.
        s->flush();
        if (from + n < a.bytes.size()) {
            // The lambda copies the answer: the reference would dangle once onReadable() has
            // returned.
            QTimer::singleShot(1, this, [this, s, a, from, n] { send(s, a, from + n); });
            return;
        }
        ++answersEnded;
        // disconnectFromHost() closes only after the pending bytes are written, so the answer's
        // end is not lost.
        if (a.close)
            s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<Answer> m_script;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

struct Result {
    int status = 0;
    QByteArray body;
    QString error;
    // A count rather than a flag, so that headers reported twice fail the test too.
    int headerSignals = 0;
};

// Runs one GET to its end, reading the body as it comes.
Result fetch(const QUrl &url, HttpConnectionPool *pool, const HttpGet::Headers &headers = {})
{
    Result r;
    HttpGet get(url, headers, 5, pool);
    QObject::connect(&get, &HttpGet::headersReceived, &get, [&] { ++r.headerSignals; });
    QObject::connect(&get, &HttpGet::readyRead, &get, [&] { r.body += get.readAll(); });
    QSignalSpy finished(&get, &HttpGet::finished);
    get.start();
    // The marker text lets a caller tell a request that never finished from one that failed; an
    // error set on the request replaces it.
    if (!finished.wait(5000))
        r.error = QStringLiteral("no end");
    // Takes whatever was still buffered when the request finished.
    r.body += get.readAll();
    r.status = get.status();
    if (get.hasError())
        r.error = get.errorString();
    return r;
}

// The head must not end in a line break, as one is added here; it may hold further header lines.
// The body "one" gives "Content-Length: 3".
QByteArray answer(const QByteArray &head, const QByteArray &body)
{
    return head + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// Qt Test runs a slot once for each row of the table its _data slot fills, here with a fresh
// server and pool each time.
class TestHttpGet : public QObject {
    Q_OBJECT
private slots:
    void framings_data();
    void framings();
    void request();
    void keptConnections_data();
    void keptConnections();
    void closedKeptConnectionIsAskedAgain();
    void redirects_data();
    void redirects();
    void bodyHeldUpToTheReadBuffer();
    void abortEndsSilently();
};

// How an answer's body is framed, in one piece or split, and what a cut or
// malformed answer gives: an error, with the bytes that came before it.
void TestHttpGet::framings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("headers"); // the headers were reported

    const QByteArray body = "0123456789abcdefghij";
    // Chunk sizes are hexadecimal: "a" and "A" both mean 10, so the two chunks make up the 20
    // bytes of body and cover both letter cases.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "a;name=value\r\n0123456789\r\nA\r\nabcdefghij\r\n0\r\nX-Trailer: 1\r\n\r\n";
    QTest::newRow("length") << answer("HTTP/1.1 200 OK", body) << 0 << false << 200 << body << false << true;
    QTest::newRow("length, 3-byte pieces")
        << answer("HTTP/1.1 206 Partial Content", body) << 3 << false << 206 << body << false << true;
    QTest::newRow("chunked with extension and trailer") << chunked << 0 << false << 200 << body << false << true;
    QTest::newRow("chunked, 1-byte pieces") << chunked << 1 << false << 200 << body << false << true;
    QTest::newRow("until close") << "HTTP/1.0 200 OK\r\n\r\n" + body << 0 << true << 200 << body << false << true;
    QTest::newRow("bare line feeds") << "HTTP/1.1 200 OK\nContent-Length: 20\n\n" + body << 0 << false << 200 << body
                                     << false << true;
    QTest::newRow("interim answer first") << "HTTP/1.1 100 Continue\r\n\r\n" + answer("HTTP/1.1 200 OK", body) << 0
                                          << false << 200 << body << false << true;
    // The connection stays open and no length is given, so the client has to end on the status
    // alone.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 0 << false << 204 << QByteArray()
                                << false << true;
    QTest::newRow("cut inside the length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\n") + body << 0
                                           << true << 200 << body << true << true;
    // Hexadecimal 14 is 20, so the chunk itself is whole; only the closing zero chunk is lacking,
    // and that alone must be an error.
    QTest::newRow("chunked, cut before the last chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n14\r\n") + body + "\r\n"
        << 0 << true << 200 << body << true << true;
    // The fault comes after the head, so status and headers have been reported by the time the
    // error is.
    QTest::newRow("unreadable chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                           << 0 << true << 200 << QByteArray() << true << true;
    // Framing read as HTTP/1.1 has it: a Transfer-Encoding that does not end
    // in chunked runs to the close and outweighs a Content-Length; sizes and
    // lengths are digits only.
    QTest::newRow("coding after chunked runs to the close")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + body << 0 << true << 200 << body << false
        << true;
    // Taking the length of 5 at its word would end the body inside the first chunk's size line.
    QTest::newRow("chunked outweighs a length")
        << QByteArray(chunked).replace("chunked\r\n", "chunked\r\nContent-Length: 5\r\n") << 0 << false << 200 << body
        << false << true;
    // General number parsers such as strtol accept a sign, and in base 16 a 0x prefix as well,
    // which these two rows rule out.
    QTest::newRow("signed chunk size") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+3\r\nabc\r\n0\r\n\r\n")
                                       << 0 << true << 200 << QByteArray() << true << true;
    QTest::newRow("chunk size with a 0x prefix")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x3\r\nabc\r\n0\r\n\r\n") << 0 << true
        << 200 << QByteArray() << true << true;
    // A bad length spoils the head itself: the status is known, but the headers are not reported.
    QTest::newRow("signed length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +4\r\n\r\nabcd") << 0 << true
                                   << 200 << QByteArray() << true << false;
    QTest::newRow("two lengths") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
                                 << 0 << true << 200 << QByteArray() << true << false;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << 0 << true << 0 << QByteArray() << true << false;
    QTest::newRow("closed without answer") << QByteArray() << 0 << true << 0 << QByteArray() << true << false;
}

void TestHttpGet::framings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, piece);
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, error);
    QFETCH(bool, headers);
    ScriptedServer server({{bytes, piece, close}});
    HttpConnectionPool pool;
    const Result r = fetch(server.url(), &pool);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body);
    QCOMPARE(!r.error.isEmpty(), error);
    // The error check above would also pass on a timeout, so that is ruled out here.
    QVERIFY(r.error != QStringLiteral("no end"));
    QCOMPARE(r.headerSignals, headers ? 1 : 0);
}

// The request line, Host and the caller's headers, with blanks in the path encoded.
void TestHttpGet::request()
{
    ScriptedServer server({{answer("HTTP/1.1 200 OK", "x")}});
    HttpConnectionPool pool;
    const Result r = fetch(server.url(QStringLiteral("/JVT/docs/spring sale.pdf")), &pool,
                           {{"range", "bytes=10-"}, {"If-Range", "\"abc\""}});
    QCOMPARE(r.error, QString());
    QCOMPARE(server.requests.size(), 1);
    QList<QByteArray> lines;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    for (const QByteArray &line : server.requests.first().split('\n'))
        lines.append(line.trimmed());
    QCOMPARE(lines.value(0), QByteArray("GET /JVT/docs/spring%20sale.pdf HTTP/1.1"));
    QVERIFY(lines.contains("Host: 127.0.0.1:" + QByteArray::number(server.url().port())));
    // The name is expected in the caller's own spelling, lower case included.
    QVERIFY(lines.contains("range: bytes=10-"));
    QVERIFY(lines.contains("If-Range: \"abc\""));
}

// One connection carries one request after another unless the answer says
// it closes, or speaks HTTP/1.0 without keep-alive.
void TestHttpGet::keptConnections_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("connections");
    QTest::newRow("HTTP/1.1") << QByteArray("HTTP/1.1 200 OK") << 1;
    QTest::newRow("HTTP/1.1, Connection: close") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close") << 3;
    QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 200 OK") << 3;
    QTest::newRow("HTTP/1.0, keep-alive") << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive") << 1;
}

void TestHttpGet::keptConnections()
{
    QFETCH(QByteArray, head);
    QFETCH(int, connections);
    // More than one expected connection means that each answer ends its own, so the server really
    // closes as the head implies.
    const bool closes = connections > 1;
    ScriptedServer server(
        {{answer(head, "one"), 0, closes}, {answer(head, "two"), 0, closes}, {answer(head, "three"), 0, closes}});
    // Shared by the three fetches; a pool for each would have no connection to carry over.
    HttpConnectionPool pool;
    for (const QByteArray expected : {"one", "two", "three"}) {
        const Result r = fetch(server.url(), &pool);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.body, expected);
    }
    QCOMPARE(server.connections, connections);
    QCOMPARE(pool.idleCount(), closes ? 0 : 1);
}

// A server may close a kept connection just as a request comes: that
// request goes once more, on a new connection. On a new connection, the
// same close is an error ("closed without answer" above).
void TestHttpGet::closedKeptConnectionIsAskedAgain()
{
    // The first connection takes the first two answers, the second being a close without a byte;
    // the repeated request is the third and gets "two".
    ScriptedServer server(
        {{answer("HTTP/1.1 200 OK", "one")}, {QByteArray(), 0, true}, {answer("HTTP/1.1 200 OK", "two")}});
    HttpConnectionPool pool;
    QCOMPARE(fetch(server.url(), &pool).body, QByteArray("one"));
    // Without a kept connection here, the next fetch would not exercise the repeat.
    QCOMPARE(pool.idleCount(), 1);
    const Result r = fetch(server.url(), &pool);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.body, QByteArray("two"));
    QCOMPARE(server.connections, 2);
    QCOMPARE(server.requests.size(), 3);
}

void TestHttpGet::redirects_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("error");
    QTest::newRow("relative") << QByteArray("/moved.bin") << QByteArray("moved") << false;
    QTest::newRow("to another scheme") << QByteArray("ftp://127.0.0.1/moved.bin") << QByteArray() << true;
}

void TestHttpGet::redirects()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, body);
    QFETCH(bool, error);
    ScriptedServer server({{"HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n"},
                           {answer("HTTP/1.1 200 OK", "moved")}});
    HttpConnectionPool pool;
    HttpGet::Headers headers{{"range", "bytes=5-"}};
    const Result r = fetch(server.url(), &pool, headers);
    QCOMPARE(r.body, body);
    QCOMPARE(!r.error.isEmpty(), error);
    if (!error) {
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.at(1).startsWith("GET /moved.bin HTTP/1.1"));
        // The caller's headers have to follow the redirect: without the range, the new address
        // would send the file from its first byte.
        QVERIFY(server.requests.at(1).contains("range: bytes=5-"));
    }
}

// A reader that does not take the body holds the socket back: no more than
// about the read buffer is kept, and every byte arrives once it reads.
void TestHttpGet::bodyHeldUpToTheReadBuffer()
{
    // 128 times the read buffer set below, so an unchecked client would far exceed the limit.
    const QByteArray body(8 * 1024 * 1024, 'b');
    ScriptedServer server({{answer("HTTP/1.1 200 OK", body)}});
    HttpConnectionPool pool;
    HttpGet get(server.url(), {}, 5, &pool);
    constexpr qint64 kBuffer = 64 * 1024;
    get.setReadBufferSize(kBuffer);
    QSignalSpy finished(&get, &HttpGet::finished);
    get.start();
    // Runs the event loop without reading, so the body piles up as far as the client lets it.
    QTest::qWait(300);
    QVERIFY(get.bytesAvailable() > 0);
    QVERIFY2(get.bytesAvailable() <= 2 * kBuffer, qPrintable(QString::number(get.bytesAvailable())));
    QVERIFY(get.isRunning());
    qint64 received = 0;
    connect(&get, &HttpGet::readyRead, &get, [&] { received += get.readAll().size(); });
    // Reading once by hand makes room: with a full buffer, no further readyRead need come by
    // itself.
    received += get.readAll().size();
    QVERIFY(finished.wait(10000));
    received += get.readAll().size();
    QCOMPARE(received, body.size());
    QVERIFY(!get.hasError());
}

void TestHttpGet::abortEndsSilently()
{
    // 100 pieces at least a millisecond apart, so the abort falls in the middle of the body.
    ScriptedServer server({{answer("HTTP/1.1 200 OK", QByteArray(100000, 'a')), 1000}});
    HttpConnectionPool pool;
    HttpGet get(server.url(), {}, 5, &pool);
    QSignalSpy finished(&get, &HttpGet::finished);
    QSignalSpy readable(&get, &HttpGet::readyRead);
    get.start();
    QVERIFY(readable.wait(5000));
    get.abort();
    // Counted after the abort, so that any later readyRead shows as a difference.
    const int seen = readable.size();
    // the server has written what was left, or has seen the client go
    QTRY_COMPARE(server.answersEnded, 1);
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(readable.size(), seen);
    QCOMPARE(finished.size(), 0);
    QVERIFY(!get.isRunning());
    // The rest of the body may still be under way on this connection, and a next request would
    // take it for its answer, so it must not be kept.
    QCOMPARE(pool.idleCount(), 0);
}

// Supplies the QCoreApplication whose event loop the sockets and timers need, without a display.
QTEST_GUILESS_MAIN(TestHttpGet)
#include "tst_httpget.moc"
