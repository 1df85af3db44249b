/*
 * Serves a fixture over HTTP on the local machine and spoils answers on request, so a client can
 * be tested against faults. Bytes gather per socket in onReadyRead until a request is whole;
 * handle then routes it, takes the matching faults, logs it and builds the answer, which send
 * writes and finishSend ends by closing or reusing the connection. Paths under /__control/ steer
 * the server itself: they set faults, release held answers, swap the fixture and return the log.
 * One request at a time is worked on per connection.
 */
#include "HttpServer.h"

#include "com/util/SafePath.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

Q_LOGGING_CATEGORY(lcHttp, "catalogserver.HttpServer", QtInfoMsg)

namespace {
constexpr int kCloseGraceMs = 250;
// Unfinished input and the connection number are stored as properties on the socket, so they
// disappear together with it.
const char kBufferProperty[] = "qzmBuffer";
const char kConnectionProperty[] = "qzmConnection";

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    // A status fault may set a number not listed here, and the status line still gets a phrase.
    default:
        return "Status";
    }
}

HttpResponse plain(int status, const QByteArray &text)
{
    HttpResponse r;
    r.status = status;
    r.headers.append(Header("Content-Type", "text/plain; charset=utf-8"));
    r.body = text;
    return r;
}

HttpResponse json(const QJsonDocument &doc)
{
    HttpResponse r;
    r.headers.append(Header("Content-Type", "application/json"));
    r.body = doc.toJson(QJsonDocument::Compact);
    return r;
}
} // namespace

// m_queries is given the address of m_fixture. The fixtures control therefore assigns into this
// same member and then calls fixtureChanged.
HttpServer::HttpServer(Fixture fixture, const QString &web, const QString &statsOut, QObject *parent)
    : QObject(parent), m_fixture(std::move(fixture)), m_queries(&m_fixture, statsOut), m_web(web)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(quint16 port, QString *error)
{
    // Bound to the loopback address, so other machines cannot connect.
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    *error = m_server.errorString();
    return false;
}

void HttpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setProperty(kConnectionProperty, ++m_lastConnection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // onClosed still reads a property of the socket. That works because deleteLater puts off
        // the deletion until control is back in the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClosed(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// The log entries of the requests of this connection note that it has ended.
void HttpServer::onClosed(QTcpSocket *socket)
{
    // After a reset the list for this connection is gone, so a late close finds no entries and
    // touches nothing in the new log.
    const QList<qsizetype> entries = m_entriesOf.take(socket->property(kConnectionProperty).toLongLong());
    for (qsizetype i : entries) {
        // The array hands out a copy of the entry, so the changed object has to be put back with
        // replace.
        QJsonObject entry = m_requests.at(i).toObject();
        entry.insert(QStringLiteral("closed"), true);
        m_requests.replace(i, entry);
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    HttpRequest request;
    switch (RequestParser::takeRequest(buffer, &request)) {
    case RequestParser::Take::Bad:
        // Input that cannot be parsed gets no answer; the connection is dropped at once.
        socket->abort();
        return;
    case RequestParser::Take::NeedMore:
        // Everything received so far is kept and put in front of the next bytes, since a request
        // may arrive in several reads.
        socket->setProperty(kBufferProperty, buffer);
        return;
    case RequestParser::Take::Ready:
        break;
    }
    // Bytes of a following request on a kept connection wait for its turn.
    socket->setProperty(kBufferProperty, buffer.isEmpty() ? QVariant() : QVariant(buffer));
    // Stops reading until this answer is out, otherwise a following request could overtake a
    // delayed one. finishSend connects the signal again when the connection is kept.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    handle(socket, request);
}

void HttpServer::handle(QTcpSocket *socket, const HttpRequest &request)
{
    // Control requests leave before faults are taken and before logging, so they neither use up a
    // count nor appear in the log.
    if (request.path.startsWith(QStringLiteral("/__control/"))) {
        send(socket, control(request), {});
        return;
    }
    const QString webPrefix = QStringLiteral("/%1/").arg(m_web);
    const QString amfPath = webPrefix + QStringLiteral("messagebroker/amf");
    QStringList queries;
    HttpResponse response;
    QueryService::ReplyFaults replyFaults;
    QList<Fault> faults;
    bool keepAlive = false;
    if (request.path == amfPath) {
        // The names have to be read from the body first, because a fault can match a query name as
        // well as the path.
        queries = QueryService::queryNames(request.body);
        faults = m_faults.take(request.path, queries);
        // These kinds change how the reply is made, so they are handed to m_queries. Others, such
        // as status or drop, are applied later in send.
        for (const Fault &f : faults) {
            if (f.kind == u"bad-zlib")
                replyFaults.badZlib = true;
            else if (f.kind == u"not-xml")
                replyFaults.notXml = true;
            else if (f.kind == u"no-result")
                replyFaults.noResult = true;
            else if (f.kind == u"refuse")
                replyFaults.refuse = true;
            else if (f.kind == u"stray-reply")
                replyFaults.stray = true;
            else if (f.kind == u"ignore-filter")
                replyFaults.ignoreFilter = true;
            else if (f.kind == u"complete-rows")
                replyFaults.completeRows = true;
        }
        if (request.method != "POST") {
            response = plain(405, "POST only\n");
        } else {
            response.headers.append(Header("Content-Type", "application/x-amf"));
            // A session cookie is issued only when the client did not bring one.
            if (!request.headers.value("cookie").contains("JSESSIONID="))
                response.headers.append(
                    Header("Set-Cookie", "JSESSIONID=" + QUuid::createUuid().toString(QUuid::Id128).toLatin1()
                                             + "; Path=/" + m_web.toUtf8()));
            response.body = m_queries.handle(request.body, replyFaults);
        }
    } else if (request.path.startsWith(webPrefix) && request.method == "GET") {
        faults = m_faults.take(request.path, {});
        // The range faults edit a copy, so the log below still shows the headers the client really
        // sent.
        HttpRequest asked = request;
        // Points into faults, which must not be changed while the pointer is in use.
        const Fault *redirect = nullptr;
        for (const Fault &f : faults) {
            if (f.kind == u"no-range")
                asked.headers.remove("range");
            else if (f.kind == u"ignore-if-range")
                asked.headers.remove("if-range");
            else if (f.kind == u"redirect")
                redirect = &f;
        }
        if (redirect) {
            // The same file under an address of its own.
            response = plain(int(redirect->value ? redirect->value : 302), "moved\n");
            response.headers.append(Header("Location", QUrl::toPercentEncoding(request.path, "/") + "?moved"));
        } else {
            response = contentFile(asked, request.path.mid(webPrefix.size()));
            // A file connection is reused only if no fault applies, the client speaks HTTP/1.1 and
            // it did not ask to close.
            keepAlive = m_keepAlive && faults.isEmpty() && request.version == "HTTP/1.1"
                        && request.headers.value("connection").toLower() != "close";
        }
    } else {
        // Faults count for unknown paths too, so a status fault can replace the 404.
        faults = m_faults.take(request.path, {});
        response = plain(404, "not found\n");
    }
    const qint64 connection = socket->property(kConnectionProperty).toLongLong();
    QJsonObject entry{{"method", QString::fromLatin1(request.method)},
                      {"path", request.path},
                      {"range", QString::fromLatin1(request.headers.value("range"))},
                      {"ifRange", QString::fromLatin1(request.headers.value("if-range"))},
                      {"query", queries.join(u',')},
                      {"cookie", QString::fromLatin1(request.headers.value("cookie"))},
                      {"connection", connection},
                      {"closed", false}};
    // The size before the append is the index the new entry will get, so these two lines must stay
    // in this order. Logging happens before sending, which lets a test see a held or delayed
    // request while it is still waiting.
    m_entriesOf[connection].append(m_requests.size());
    m_requests.append(entry);
    qCDebug(lcHttp) << request.method << request.path << request.headers.value("range") << queries;

    qint64 delay = 0;
    for (const Fault &f : faults) {
        // Several delay faults add up: 100 and 250 give 350 ms.
        if (f.kind == u"delay")
            delay += f.value;
    }
    for (const Fault &f : faults) {
        if (f.kind == u"hold") {
            // The finished answer is put aside under the fault's match, which is the key the
            // release control looks for. Holding takes precedence over a delay.
            m_held.append(Held{socket, response, faults, f.match});
            return;
        }
    }
    if (delay > 0) {
        // The socket is the context of the timer, so nothing is sent if the client has gone and
        // the socket was deleted in the meantime.
        QTimer::singleShot(delay, socket, [this, socket, response, faults] { send(socket, response, faults); });
        return;
    }
    send(socket, response, faults, keepAlive);
}

HttpResponse HttpServer::contentFile(const HttpRequest &request, const QString &relative)
{
    // Decoding comes before resolving, so that percent-encoded dots and slashes are seen as what
    // they are when the path is checked.
    const QString decoded = QUrl::fromPercentEncoding(relative.toUtf8());
    const QString path = SafePath::resolve(m_fixture.contentDir(), decoded);
    // The real path, symbolic links resolved, must lie inside the content folder too.
    const QString real = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(m_fixture.contentDir()).canonicalFilePath();
    QFile file(real);
    // canonicalFilePath is empty for something that does not exist. The slash added to the folder
    // keeps a sibling such as content-old from counting as inside content.
    if (real.isEmpty() || folder.isEmpty() || !real.startsWith(folder + u'/') || !QFileInfo(real).isFile()
        || !file.open(QIODevice::ReadOnly))
        return plain(404, "not found\n");
    const QByteArray data = file.readAll();
    const qint64 total = data.size();
    // Validators of this version of the file: a strong ETag made from its
    // bytes, and its modification time.
    const QByteArray etag = '"' + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(20) + '"';
    // The C locale gives English day and month names whatever the system language is, as the HTTP
    // date format requires.
    const QByteArray lastModified =
        QLocale::c()
            .toString(QFileInfo(real).lastModified().toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toLatin1();
    QByteArray range = request.headers.value("range").trimmed();
    // If-Range: the range holds only for the version the client names.
    const QByteArray ifRange = request.headers.value("if-range").trimmed();
    // A version that no longer matches drops the range, so the client gets the whole new file with
    // the default status and not a piece of it. The comparison is by exact text.
    if (!ifRange.isEmpty() && ifRange != etag && ifRange != lastModified)
        range.clear();
    HttpResponse r;
    // web pages are shown by a browser; every other file is fetched
    r.headers.append(Header("Content-Type", real.endsWith(u".html") ? QByteArray("text/html; charset=utf-8")
                                                                    : QByteArray("application/octet-stream")));
    r.headers.append(Header("ETag", etag));
    r.headers.append(Header("Last-Modified", lastModified));
    if (range.isEmpty()) {
        r.body = data;
        return r;
    }
    const RequestParser::ByteRange asked = RequestParser::byteRange(range, total);
    if (asked.kind == RequestParser::ByteRange::Kind::Bad)
        return plain(400, "bad range\n");
    if (asked.kind == RequestParser::ByteRange::Kind::Unsatisfiable) {
        // plain builds a fresh response, so the ETag has to be added again. The Content-Range with
        // a star tells the client the real size.
        r = plain(416, {});
        r.headers.append(Header("ETag", etag));
        r.headers.append(Header("Content-Range", "bytes */" + QByteArray::number(total)));
        return r;
    }
    const qint64 first = asked.first, last = asked.last;
    r.status = 206;
    r.headers.append(
        Header("Content-Range", QStringLiteral("bytes %1-%2/%3").arg(first).arg(last).arg(total).toLatin1()));
    // Both ends are inclusive, hence the + 1: bytes 0 to 99 are 100 bytes.
    r.body = data.mid(first, last - first + 1);
    return r;
}

HttpResponse HttpServer::control(const HttpRequest &request)
{
    const QString what = request.path.mid(QStringLiteral("/__control/").size());
    // A body that is not a JSON object gives an empty object, so the fields read below fall back
    // to their defaults.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (what == u"requests" && request.method == "GET")
        return json(QJsonDocument(m_requests));
    if (request.method != "POST")
        return plain(405, "POST only\n");
    if (what == u"reset") {
        // The log and the index lists must be emptied together, because the lists hold positions
        // in the log. Held answers and the fixture stay as they are.
        m_faults.clear();
        m_requests = QJsonArray();
        m_entriesOf.clear();
        return plain(200, "ok\n");
    }
    if (what == u"fault") {
        Fault f;
        f.match = body.value(QStringLiteral("match")).toString();
        f.kind = body.value(QStringLiteral("kind")).toString();
        f.value = body.value(QStringLiteral("value")).toInteger();
        // Without a count the fault applies without limit. A count of 0 is answered with ok, but
        // FaultTable::add does not store it.
        f.count = body.value(QStringLiteral("count")).toInt(-1);
        if (f.match.isEmpty() || !FaultTable::isKnownKind(f.kind))
            return plain(400, "fault needs match and a known kind\n");
        m_faults.add(f);
        return plain(200, "ok\n");
    }
    if (what == u"release") {
        // Sends the held answers of that match, in the order they came.
        const QString match = body.value(QStringLiteral("match")).toString();
        QList<Held> released;
        // The matching answers leave m_held before any is sent. Those whose socket is gone are
        // skipped below, yet still count in the number returned.
        m_held.removeIf([&](const Held &h) {
            if (h.match != match)
                return false;
            released.append(h);
            return true;
        });
        for (const Held &h : std::as_const(released)) {
            if (h.socket)
                send(h.socket, h.response, h.faults);
        }
        return plain(200, QByteArray::number(released.size()) + '\n');
    }
    if (what == u"fixtures") {
        // Loaded aside first, so a folder that cannot be read leaves the current fixture in use.
        Fixture fixture;
        QString error;
        if (!fixture.load(body.value(QStringLiteral("dir")).toString(), &error))
            return plain(400, error.toUtf8() + '\n');
        m_fixture = std::move(fixture);
        m_queries.fixtureChanged();
        return plain(200, "ok\n");
    }
    return plain(404, "unknown control\n");
}

void HttpServer::send(QTcpSocket *socket, const HttpResponse &response, const QList<Fault> &faults, bool keepAlive)
{
    int status = response.status;
    QByteArray body = response.body;
    auto headers = response.headers;
    // The announced length is tracked apart from the body, so that the two can be made to
    // disagree.
    qint64 announced = body.size();
    bool announce = true;
    qint64 dropAfter = -1;
    qint64 stallAfter = -1;
    bool chunked = false;
    for (const Fault &f : faults) {
        if (f.kind == u"status") {
            // Replaces body and headers and sets the length anew, so it undoes a wrong-length
            // fault that came earlier in the list, while a later one still applies.
            status = int(f.value);
            body = reason(status) + '\n';
            headers = {Header("Content-Type", "text/plain")};
            announced = body.size();
        } else if (f.kind == u"drop") {
            dropAfter = f.value;
        } else if (f.kind == u"stall") {
            stallAfter = f.value;
        } else if (f.kind == u"wrong-length") {
            // A body of 500 bytes with value 0 is announced as 600, and with value -50 as 450.
            announced = body.size() + (f.value != 0 ? f.value : 100);
        } else if (f.kind == u"no-length") {
            announce = false;
        } else if (f.kind == u"chunked") {
            chunked = true;
        } else if (f.kind == u"no-content-range") {
            headers.removeIf([](const Header &h) { return h.first == "Content-Range"; });
        }
    }
    if (chunked) {
        // Chunks of 16 KiB; a dropped body loses its last chunk as well.
        const QByteArray sent = dropAfter >= 0 ? body.left(dropAfter) : body;
        QByteArray encoded;
        for (qsizetype at = 0; at < sent.size(); at += 16384) {
            const QByteArray piece = sent.mid(at, 16384);
            // Sizes are hexadecimal: 40000 bytes go out as chunks of 4000, 4000 and 1c40.
            encoded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        if (dropAfter < 0)
            encoded += "0\r\n\r\n";
        headers.append(Header("Transfer-Encoding", "chunked"));
        body = encoded;
        // HTTP does not allow a Content-Length next to chunked encoding. dropAfter is cleared
        // because the cut was already made, and a second one would count the encoded bytes.
        announce = false;
        dropAfter = -1;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    if (announce)
        out += "Content-Length: " + QByteArray::number(qMax<qint64>(0, announced)) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    const QByteArray payload = dropAfter >= 0 ? body.left(dropAfter) : body;
    if (stallAfter >= 0) {
        // The rest never comes; the connection stays open until the client ends it.
        socket->write(out + payload.left(stallAfter));
        return;
    }
    qint64 bytesPerSecond = 0;
    for (const Fault &f : faults) {
        if (f.kind == u"slow")
            bytesPerSecond = qMax<qint64>(1, f.value);
    }
    if (bytesPerSecond > 0) {
        // The headers at once, then the body in pieces ten times a second.
        socket->write(out);
        // A rate of 1000 gives 100 bytes per tick. Below 10 the piece is still one byte, so about
        // ten bytes a second is the slowest pace.
        const qint64 piece = qMax<qint64>(1, bytesPerSecond / 10);
        // As a child of the socket the timer ends with it, so no tick writes to a deleted socket.
        auto *timer = new QTimer(socket);
        // The lambda captures by value, so the position lives behind a shared pointer to carry
        // over from one tick to the next.
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, socket, [=, this] {
            socket->write(payload.mid(*sent, piece));
            *sent += piece;
            if (*sent < payload.size())
                return;
            timer->deleteLater();
            // The zero chunk at the end of the body shows that the chunked form is complete, and
            // the client can then tell the end without a close.
            finishSend(socket, chunked && body.endsWith("0\r\n\r\n"), announce, dropAfter, announced, body.size(),
                       keepAlive);
        });
        timer->start(100);
        return;
    }
    socket->write(out + payload);
    finishSend(socket, chunked && body.endsWith("0\r\n\r\n"), announce, dropAfter, announced, body.size(), keepAlive);
}

void HttpServer::finishSend(QTcpSocket *socket, bool chunkedComplete, bool announce, qint64 dropAfter, qint64 announced,
                            qint64 bodySize, bool keepAlive)
{
    if (keepAlive) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Bytes that arrived during the answer do not raise readyRead again, so the read is
        // started here. It is queued so that a row of waiting requests does not nest calls.
        if (socket->bytesAvailable() > 0 || socket->property(kBufferProperty).isValid())
            QMetaObject::invokeMethod(
                socket, [this, socket] { onReadyRead(socket); }, Qt::QueuedConnection);
        return;
    }
    // A body that ends with the connection, or is cut short, is closed a
    // while after its last byte: a close that reaches the client before it
    // has noted its own request as sent makes its HTTP layer send the request
    // again, which would hide the fault.
    const bool endsByClose = (!announce && !chunkedComplete) || dropAfter >= 0 || announced > bodySize;
    if (!endsByClose) {
        // Bytes still waiting are written before the connection closes.
        socket->disconnectFromHost();
        return;
    }
    auto closeLater = [socket] {
        // bytesWritten can come several times for one answer; the grace time starts only once
        // nothing is left to write.
        if (socket->bytesToWrite() == 0)
            QTimer::singleShot(kCloseGraceMs, socket, [socket] { socket->disconnectFromHost(); });
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, closeLater);
}
