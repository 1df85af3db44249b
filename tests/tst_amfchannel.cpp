// What the remoting channel sends, and how it reads the replies a server may
// give, against a loopback peer that records the request and answers a
// prepared reply.
#include "com/service/amf/AmfChannel.h"
#include "com/service/amf/AmfPacket.h"

#include "support/Waits.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using amf::TypedObject;

namespace {
// Stands for the messageId of the request being answered: the peer writes
// the request's id in its place. It has the id's length (36 characters), so
// the AMF lengths around it stay right.
const QString kAnswered = QStringLiteral("ANSWERED-MESSAGE-ID-0000000000000000");

// Answers each request with the next prepared raw HTTP reply; a reply of
// "hold" is never answered.
class Peer : public QObject {
public:
    // Every accepted socket feeds onRead(), which may need several readyRead signals before a
    // request is whole.
    Peer()
    {
        // With no port given the system picks a free one, and url() reads it back, so the address
        // is only known once listen() has run.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them all.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/JVT/messagebroker/amf").arg(m_server.serverPort()));
    }
    // Replies go out in the order they were added, one per complete request, so they have to be
    // queued before the call they answer.
    void answer(const QByteArray &httpReply) { m_replies.append(httpReply); }
    QList<QByteArray> heads, bodies;

private:
    // Gathers bytes until head and announced body are both there, records them, then answers and
    // closes. Until then it returns and waits for the next readyRead.
    void onRead(QTcpSocket *s)
    {
        // The lookup creates an empty buffer for a new socket, and the reference lets the append
        // and the later clear() act on the stored one.
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return at the end of each line. trimmed()
        // drops it before the number is read, and 15 is the length of "content-length:".
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line between head and body: a head of 120 bytes announcing 300 needs
        // 424 bytes in the buffer.
        if (buf.size() < end + 4 + length)
            return;
        heads.append(head);
        bodies.append(buf.mid(end + 4, length));
        buf.clear();
        // With no reply prepared the peer writes nothing and just closes the connection.
        QByteArray reply = m_replies.isEmpty() ? QByteArray() : m_replies.takeFirst();
        if (reply == "hold")
            return;
        // The id can only be filled in now, since the channel makes it up when it sends. Equal
        // lengths keep both the AMF string length and the Content-Length right.
        reply.replace(kAnswered.toLatin1(), messageIdOf(bodies.last()));
        s->write(reply);
        // Bytes still waiting to be written are sent before the socket closes.
        s->disconnectFromHost();
    }
    // The remoting message is the first element of the list in the packet's first message. A body
    // that doesn't decode gives an empty id.
    static QByteArray messageIdOf(const QByteArray &body)
    {
        amf::Packet p;
        QString error;
        if (!amf::decodePacket(body, &p, &error) || p.messages.isEmpty())
            return {};
        return p.messages[0].body.toList().value(0).value<TypedObject>().value("messageId").toString().toLatin1();
    }

    QTcpServer m_server;
    QList<QByteArray> m_replies;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The length is counted from the body, so a reply made here is consistent; the row with a short
// body has to alter it afterwards.
QByteArray http(const QByteArray &body, int status = 200)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/x-amf\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// An answer to the request in hand: an acknowledge without a correlationId
// of its own gets the request's.
QByteArray reply(const QString &target, TypedObject message)
{
    // Error messages are left as they are, so the fault rows also show that an error needs no
    // correlationId to be accepted.
    if (!message.has("correlationId") && message.className != amf::kErrorMessage)
        message.set("correlationId", kAnswered);
    amf::Packet p;
    p.messages.append({target, QStringLiteral("null"), QVariant::fromValue(message)});
    return http(amf::encodePacket(p));
}

TypedObject object(const QString &cls, const QList<QPair<QString, QVariant>> &members)
{
    TypedObject o;
    o.className = cls;
    o.members = members;
    return o;
}

// Decodes a recorded request that must hold exactly one message. Otherwise an empty object comes
// back and response keeps its old value, so the comparisons that follow fail.
TypedObject sentMessage(const QByteArray &body, QString *response)
{
    amf::Packet p;
    QString error;
    if (!amf::decodePacket(body, &p, &error) || p.messages.size() != 1)
        return {};
    *response = p.messages[0].response;
    return p.messages[0].body.toList().value(0).value<TypedObject>();
}
} // namespace

class TestAmfChannel : public QObject {
    Q_OBJECT
private slots:
    void requestsAsSent();
    void replies_data();
    void replies();
    void timeoutIsAFault();
};

// Makes two calls on one channel, because the call number and the DSId of the second depend on the
// first having been answered.
void TestAmfChannel::requestsAsSent()
{
    Peer peer;
    // Only this first acknowledge carries a DSId header; the second has none.
    peer.answer(reply("/1/onResult",
                      object(amf::kAcknowledgeMessage, {{"body", QByteArray("r1")},
                                                        {"headers", QVariantMap{{"DSId", QStringLiteral("DS-9")}}}})));
    peer.answer(reply("/2/onResult", object(amf::kAcknowledgeMessage, {{"body", 2}})));
    AmfChannel channel(peer.url());
    QCOMPARE(channel.requestTimeout(), 10000);
    QSignalSpy results(&channel, &AmfChannel::result);
    // invoke() returns the call number at once, while the outcome arrives through the event loop,
    // hence the waiting comparison after it.
    QCOMPARE(channel.invoke("JvtDispatcher", "executeGroupSrvWebServiceBinary", {QByteArray("\x78\x9c"), 42}), 1);
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results[0].at(1), QVariant(QByteArray("r1")));
    QCOMPARE(channel.dsId(), QStringLiteral("DS-9"));
    // Sent only after the first result is in, so the DSId from that reply is known when this
    // request is built.
    QCOMPARE(channel.invoke("JvtDispatcher", "other", {}), 2);
    QTRY_COMPARE(results.size(), 2);
    QCOMPARE(results[1].at(0).toInt(), 2);
    QCOMPARE(results[1].at(1), QVariant(2));

    QCOMPARE(peer.bodies.size(), 2);
    QVERIFY(peer.heads[0].startsWith("POST /JVT/messagebroker/amf "));
    QVERIFY(peer.heads[0].toLower().contains("content-type: application/x-amf"));
    QString response;
    const TypedObject first = sentMessage(peer.bodies[0], &response);
    // The response address is the call number behind a slash, which is what the replies
    // "/1/onResult" and "/2/onResult" refer to.
    QCOMPARE(response, QStringLiteral("/1"));
    QCOMPARE(first.className, amf::kRemotingMessage);
    QCOMPARE(first.value("destination").toString(), QStringLiteral("JvtDispatcher"));
    QCOMPARE(first.value("operation").toString(), QStringLiteral("executeGroupSrvWebServiceBinary"));
    // The arguments travel as one list in their given order, and the byte array must come back as
    // bytes, not as text.
    QCOMPARE(first.value("body"), QVariant(QVariantList{QByteArray("\x78\x9c"), 42}));
    QCOMPARE(first.value("headers").toMap().value("DSEndpoint"), QVariant(QStringLiteral("my-amf")));
    // Before any reply has supplied an id, the channel sends the text "nil".
    QCOMPARE(first.value("headers").toMap().value("DSId"), QVariant(QStringLiteral("nil")));
    const TypedObject second = sentMessage(peer.bodies[1], &response);
    QCOMPARE(response, QStringLiteral("/2"));
    QCOMPARE(second.value("headers").toMap().value("DSId"), QVariant(QStringLiteral("DS-9")));
    QVERIFY(!first.value("messageId").toString().isEmpty());
    QVERIFY(first.value("messageId") != second.value("messageId"));
}

// An empty faultCode marks a row that must succeed. An empty faultString in a fault row means that
// its text is not compared.
void TestAmfChannel::replies_data()
{
    QTest::addColumn<QByteArray>("httpReply");
    QTest::addColumn<QString>("faultCode");
    QTest::addColumn<QString>("faultString");
    QTest::newRow("compact acknowledge") << reply("/1/onResult",
                                                  object(amf::kCompactAcknowledge, {{"body", QByteArray("ok")}}))
                                         << ""
                                         << "";
    // The server's own code and text must reach the fault signal unchanged.
    QTest::newRow("error message") << reply("/1/onStatus", object(amf::kErrorMessage,
                                                                  {{"faultCode", QStringLiteral("Server.Processing")},
                                                                   {"faultString", QStringLiteral("bad envelope")}}))
                                   << "Server.Processing"
                                   << "bad envelope";
    // Without a faultCode member the channel's general code takes its place.
    QTest::newRow("status without a fault code")
        << reply("/1/onStatus", object(amf::kErrorMessage, {})) << "Channel.Call.Failed"
        << "";
    QTest::newRow("HTTP 500") << http("oops", 500) << "Channel.Call.Failed"
                              << "HTTP: Status 500";
    {
        // A whole AMF answer, but ten bytes fewer than announced before the close.
        QByteArray cut = reply("/1/onResult", object(amf::kCompactAcknowledge, {{"body", QByteArray("ok")}}));
        const QByteArray length = "Content-Length: ";
        // From here to the next line end stand the digits of the announced length. If 80 was
        // announced it becomes 90 while 80 bytes follow, so the AMF itself decodes and only the
        // missing bytes can give the fault.
        const qsizetype at = cut.indexOf(length) + length.size();
        const qsizetype end = cut.indexOf("\r\n", at);
        cut.replace(at, end - at, QByteArray::number(cut.mid(at, end - at).toInt() + 10));
        QTest::newRow("body shorter than announced") << cut << "Channel.Call.Failed"
                                                     << "";
    }
    QTest::newRow("not AMF") << http("<html>") << "Channel.Call.Failed"
                             << "";
    // A new channel's first call is number 1, so an answer addressed to call 7 doesn't belong to
    // it.
    QTest::newRow("answer for another request")
        << reply("/7/onResult", object(amf::kAcknowledgeMessage, {{"body", 1}})) << "Channel.Call.Failed"
        << "";
    // The right response address, but an acknowledge of another message.
    QTest::newRow("answer for another message")
        << reply("/1/onResult", object(amf::kCompactAcknowledge, {{"body", QByteArray("ok")},
                                                                  {"correlationId", QStringLiteral("OTHER-MESSAGE")}}))
        << "Channel.Call.Failed"
        << "";
    // The member is listed with a null value so that reply() doesn't fill in the request's id.
    QTest::newRow("answer without correlationId")
        << reply("/1/onResult",
                 object(amf::kAcknowledgeMessage, {{"body", QByteArray("ok")}, {"correlationId", QVariant()}}))
        << "Channel.Call.Failed"
        << "";
}

void TestAmfChannel::replies()
{
    QFETCH(QByteArray, httpReply);
    QFETCH(QString, faultCode);
    QFETCH(QString, faultString);
    Peer peer;
    peer.answer(httpReply);
    AmfChannel channel(peer.url());
    QSignalSpy results(&channel, &AmfChannel::result);
    QSignalSpy faults(&channel, &AmfChannel::fault);
    channel.invoke("JvtDispatcher", "op", {});
    // Waiting for the sum ends on either outcome, so a wrong one fails at once in the checks below
    // instead of by timeout.
    QTRY_COMPARE(results.size() + faults.size(), 1);
    if (faultCode.isEmpty()) {
        // The conditional keeps faults[0] from being read while the list is empty.
        QVERIFY2(faults.isEmpty(), faults.isEmpty() ? "" : qPrintable(faults[0].at(2).toString()));
        QCOMPARE(results[0].at(1), QVariant(QByteArray("ok")));
        return;
    }
    // The fault signal carries the call number, the code and the text, in that order.
    QCOMPARE(faults[0].at(0).toInt(), 1);
    QCOMPARE(faults[0].at(1).toString(), faultCode);
    if (!faultString.isEmpty())
        QCOMPARE(faults[0].at(2).toString(), faultString);
}

// The peer takes the request but keeps the connection open without an answer, so only the
// channel's own timer can end the call.
void TestAmfChannel::timeoutIsAFault()
{
    Peer peer;
    peer.answer("hold");
    AmfChannel channel(peer.url());
    channel.setRequestTimeout(100);
    QSignalSpy faults(&channel, &AmfChannel::fault);
    QSignalSpy results(&channel, &AmfChannel::result);
    const int id = channel.invoke("JvtDispatcher", "op", {});
    QTRY_COMPARE(faults.size(), 1);
    QCOMPARE(faults[0].at(0).toInt(), id);
    QCOMPARE(faults[0].at(1).toString(), QStringLiteral("Client.Error.RequestTimeout"));
    // the moment of a second timeout passes
    QVERIFY(waitPastInterval(100));
    QCOMPARE(faults.size() + results.size(), 1); // one outcome only
}

QTEST_GUILESS_MAIN(TestAmfChannel)
#include "tst_amfchannel.moc"
