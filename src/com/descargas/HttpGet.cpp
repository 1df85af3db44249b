/*
 * Sends a GET and reports the answer through signals, keeping finished connections for later
 * requests. start() takes an idle socket or opens one, sendRequest() writes to it, and
 * onReadable() and onClosed() feed what arrives to the parser, whose steps parse() turns into
 * signals, a redirect or the end. m_state reaches Done through complete(), fail() or abort(); the
 * first of them wins and later events do nothing. A slot may delete the HttpGet, so after a signal
 * no member is touched unless a QPointer shows that the object is still there.
 */
#include "com/descargas/HttpGet.h"

#include <QLoggingCategory>
#include <QTcpSocket>

#include <algorithm>
#ifndef QT_NO_SSL
#include <QSslSocket>
#endif

Q_LOGGING_CATEGORY(lcHttpGet, "com.descargas.HttpGet")

namespace {

constexpr int kIdleTimeoutMs = 20000;

int defaultPort(const QString &scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

bool isWebScheme(const QString &scheme) { return scheme == QLatin1String("http") || scheme == QLatin1String("https"); }

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// A connection that goes: closed at once, deleted once it has stopped
// emitting (this may run inside one of its signals).
void discard(QTcpSocket *socket)
{
    // abort() can emit disconnected, so callers cut their own connections to the socket first.
    // Without a parent the socket also outlives its owner until deleteLater() takes effect.
    socket->abort();
    socket->setParent(nullptr);
    socket->deleteLater();
}

} // namespace

HttpConnectionPool::HttpConnectionPool(QObject *parent) : QObject(parent)
{
    // One timer serves all idle connections: giveBack() restarts it, and whatever is idle 20
    // seconds after the latest return is closed together.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnectionPool::clear);
}

HttpConnectionPool::~HttpConnectionPool() { clear(); }

QString HttpConnectionPool::originOf(const QUrl &url)
{
    // The port is filled in, so an http address without one and the same address with port 80
    // share a connection.
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + u':'
           + QString::number(url.port(defaultPort(scheme)));
}

QTcpSocket *HttpConnectionPool::take(const QUrl &url)
{
    QTcpSocket *socket = m_idle.take(originOf(url));
    if (!socket)
        return nullptr;
    // Left in place, these handlers would run during the next answer and drop whatever connection
    // is then idle for this origin.
    disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    // Anything the server sent while the connection was idle belongs to no request.
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
        discard(socket);
        return nullptr;
    }
    return socket;
}

void HttpConnectionPool::giveBack(const QUrl &url, QTcpSocket *socket)
{
    const QString origin = originOf(url);
    // insert() alone would replace the older pointer for this origin and leave its socket open.
    drop(origin);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        discard(socket);
        return;
    }
    socket->setParent(this);
    m_idle.insert(origin, socket);
    // A server that closes an idle connection, or speaks without being asked.
    connect(socket, &QAbstractSocket::disconnected, this, [this, origin] { drop(origin); });
    connect(socket, &QIODevice::readyRead, this, [this, origin] { drop(origin); });
    m_idleTimer.start();
}

void HttpConnectionPool::drop(const QString &origin)
{
    if (QTcpSocket *socket = m_idle.take(origin)) {
        disconnect(socket, nullptr, this, nullptr);
        discard(socket);
    }
}

void HttpConnectionPool::clear()
{
    // A copy of the keys, because drop() removes from m_idle.
    const QStringList origins = m_idle.keys();
    for (const QString &origin : origins)
        drop(origin);
}

HttpGet::HttpGet(const QUrl &url, const Headers &headers, int maxRedirects, HttpConnectionPool *pool, QObject *parent)
    : QObject(parent), m_url(url), m_requestHeaders(headers), m_maxRedirects(maxRedirects), m_pool(pool)
{
}

HttpGet::~HttpGet() { dropSocket(); }

void HttpGet::setReadBufferSize(qint64 size)
{
    m_readBufferSize = size;
    if (m_socket)
        m_socket->setReadBufferSize(size);
}

// Bytes already in the socket bring no new readyRead, so taking the body also restarts the
// reading. That goes through later() because readAll() may be called from a readyRead slot, inside
// parse().
QByteArray HttpGet::readAll()
{
    QByteArray out;
    out.swap(m_body);
    // The socket was left unread while the body was full.
    if (m_socket && m_socket->bytesAvailable() > 0 && m_state != State::Done)
        later(&HttpGet::onReadable);
    return out;
}

void HttpGet::later(void (HttpGet::*step)())
{
    QTimer::singleShot(0, this, [this, step] {
        if (m_state != State::Done)
            (this->*step)();
    });
}

void HttpGet::start()
{
    if (!m_url.isValid() || m_url.host().isEmpty() || !isWebScheme(m_url.scheme().toLower())) {
        // The failure takes the way of a closed connection: onClosed() finds m_error set and
        // passes it to fail(), after start() has returned.
        m_state = State::Connecting;
        m_error = QStringLiteral("unsupported address %1").arg(m_url.toDisplayString());
        later(&HttpGet::onClosed);
        return;
    }
    openConnection();
}

// A kept connection to the address's origin when the pool has one, else a new one.
void HttpGet::openConnection()
{
    m_state = State::Connecting;
    if (QTcpSocket *pooled = m_pool ? m_pool->take(m_url) : nullptr) {
        m_reused = true;
        attach(pooled);
        sendRequest();
    } else {
        connectFresh();
    }
}

void HttpGet::connectFresh()
{
    m_reused = false;
    const QString scheme = m_url.scheme().toLower();
    const quint16 port = quint16(m_url.port(defaultPort(scheme)));
    if (scheme == QLatin1String("https")) {
#ifndef QT_NO_SSL
        if (QSslSocket::supportsSsl()) {
            auto *tls = new QSslSocket;
            attach(tls);
            // Waits for encrypted and not for connected, so that the request goes out only after
            // the TLS handshake.
            connect(tls, &QSslSocket::encrypted, this, &HttpGet::sendRequest);
            tls->connectToHostEncrypted(m_url.host(), port);
            return;
        }
#endif
        m_error = QStringLiteral("TLS is not available for %1").arg(m_url.toDisplayString());
        later(&HttpGet::onClosed);
        return;
    }
    auto *socket = new QTcpSocket;
    attach(socket);
    connect(socket, &QAbstractSocket::connected, this, &HttpGet::sendRequest);
    socket->connectToHost(m_url.host(), port);
}

void HttpGet::attach(QTcpSocket *socket)
{
    socket->setParent(this);
    m_socket = socket;
    if (m_readBufferSize > 0)
        socket->setReadBufferSize(m_readBufferSize);
    connect(socket, &QIODevice::readyRead, this, &HttpGet::onReadable);
    // A failed connect gives errorOccurred without disconnected, while a close by the server gives
    // both. onClosed() takes either one, and ignores the second once the state is Done.
    connect(socket, &QAbstractSocket::disconnected, this, &HttpGet::onClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpGet::onClosed);
}

void HttpGet::dropSocket()
{
    if (QTcpSocket *socket = m_socket) {
        // Detached first, or the disconnected signal from abort() would come back to onClosed().
        detach();
        discard(socket);
    }
}

void HttpGet::detach()
{
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket = nullptr;
}

void HttpGet::sendRequest()
{
    if (!m_socket)
        return;
    if (!m_reused)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString scheme = m_url.scheme().toLower();
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = m_url.port(defaultPort(scheme));
    if (port != defaultPort(scheme))
        host += ':' + QByteArray::number(port);
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";

    QByteArray request;
    request.reserve(256);
    request += "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: keep-alive\r\n";
    for (const auto &h : std::as_const(m_requestHeaders))
        request += h.first + ": " + h.second + "\r\n";
    request += "\r\n";

    m_state = State::Answer;
    m_sawAnswer = false;
    m_parser.reset();
    m_socket->write(request);
    m_socket->flush(); // now, not on the next turn of the event loop
}

void HttpGet::onReadable()
{
    if (!m_socket || m_state == State::Done || m_state == State::Connecting)
        return;
    // The limit starts with the body, since the headers have to be read whole. With a limit of
    // 65536 and 60000 bytes waiting in m_body, at most 5536 are read.
    const bool limited = m_parser.inBody() && m_readBufferSize > 0;
    if (limited && m_body.size() >= m_readBufferSize)
        return; // taken up again when the reader empties the body
    const QByteArray data = limited ? m_socket->read(m_readBufferSize - m_body.size()) : m_socket->readAll();
    if (data.isEmpty())
        return;
    m_sawAnswer = true;
    m_parser.feed(data);
    parse();
}

void HttpGet::onClosed()
{
    if (m_state == State::Done)
        return;
    if (m_socket && m_state != State::Connecting) {
        // What came before the close is still to be read.
        const QByteArray rest = m_socket->readAll();
        if (!rest.isEmpty()) {
            m_sawAnswer = true;
            m_parser.feed(rest);
            const QPointer<HttpGet> self(this);
            parse();
            if (!self || m_state == State::Done)
                return;
        }
    }
    if (m_parser.readingUntilClose()) {
        // The close is the proper end of such a body; after close() the parser gives Complete, so
        // parse() ends in complete() and not in fail().
        m_parser.close();
        parse();
        return;
    }
    // A kept connection that the server closed meanwhile: the request goes
    // again once, on a new connection.
    if (m_reused && !m_sawAnswer && !m_retried && m_state == State::Answer) {
        // The new connection has m_reused false, so if it closes without an answer too, the
        // request fails.
        m_retried = true;
        dropSocket();
        qCDebug(lcHttpGet) << "kept connection closed by the server, asking again" << m_url;
        m_state = State::Connecting;
        connectFresh();
        return;
    }
    if (m_error.isEmpty()) {
        // UnknownSocketError is the value before any error, and a remote close is no more than the
        // end of the connection; both get the general message.
        const bool socketError = m_socket && m_socket->error() != QAbstractSocket::UnknownSocketError
                                 && m_socket->error() != QAbstractSocket::RemoteHostClosedError;
        m_error = socketError ? m_socket->errorString()
                              : QStringLiteral("the connection closed before the answer ended");
    }
    fail(m_error);
}

void HttpGet::parse()
{
    const QPointer<HttpGet> self(this);
    QByteArray data;
    // self is tested first: a slot may have deleted the object, and m_state is then gone too. An
    // abort() in a slot ends the loop through Done.
    while (self && m_state == State::Answer) {
        switch (m_parser.next(&data)) {
        case HttpAnswerParser::Step::NeedMore:
            return;
        case HttpAnswerParser::Step::Headers:
            if (!headersDone())
                return;
            break;
        case HttpAnswerParser::Step::Body:
            if (m_body.isEmpty())
                m_body.swap(data);
            else
                m_body += data;
            emit readyRead();
            break;
        case HttpAnswerParser::Step::Complete:
            complete();
            return;
        case HttpAnswerParser::Step::Error:
            fail(m_parser.errorString());
            return;
        }
    }
}

// The headers of a final answer: follows a redirect, or sets up the body.
bool HttpGet::headersDone()
{
    if (isRedirect(m_parser.status()) && m_parser.hasHeader("location"))
        return followRedirect();
    const QPointer<HttpGet> self(this);
    emit headersReceived();
    return self && m_state == State::Answer;
}

// Returns false in every case, so that parse() stops: either the request is over or a new
// connection drives it from here.
bool HttpGet::followRedirect()
{
    if (m_redirects >= m_maxRedirects) {
        fail(QStringLiteral("too many redirects"));
        return false;
    }
    // A relative Location is resolved against the current address: "c" seen from /a/b gives /a/c.
    // It has to be read before the parser is reset.
    const QUrl target = m_url.resolved(QUrl::fromEncoded(rawHeader("location")));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || !isWebScheme(scheme)
        || (m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && scheme == QLatin1String("http"))) {
        fail(QStringLiteral("redirect to %1 refused").arg(target.toDisplayString()));
        return false;
    }
    ++m_redirects;
    // The redirect's own body is not read: its connection goes.
    dropSocket();
    qCDebug(lcHttpGet) << "redirected to" << target;
    m_url = target;
    m_retried = false;
    m_parser.reset();
    openConnection();
    return false;
}

void HttpGet::complete()
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    if (QTcpSocket *socket = m_socket) {
        detach();
        // Unread bytes belong to no request, and the next one on this socket would take them for
        // its answer.
        if (m_parser.keepAlive() && !m_parser.hasUnread() && m_pool) {
            m_pool->giveBack(m_url, socket);
        } else {
            socket->disconnectFromHost();
            socket->setParent(nullptr);
            socket->deleteLater();
        }
    }
    // Comes last because a slot may delete this object, and after giveBack() so that a request
    // started from the slot can use the connection.
    emit finished();
}

void HttpGet::fail(const QString &why)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_error = why;
    dropSocket();
    emit finished();
}

void HttpGet::abort()
{
    if (m_state == State::Done)
        return;
    // Done also stops a step that later() has queued. m_error stays as it was, so hasError() does
    // not tell of an abort.
    m_state = State::Done;
    dropSocket();
}
