#include "com/descargas/HttpGet.h"

#include <QLoggingCategory>
#include <QTcpSocket>

#include <algorithm>
#ifndef QT_NO_SSL
#include <QSslSocket>
#endif

Q_LOGGING_CATEGORY(lcHttpGet, "com.descargas.HttpGet")

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr int kIdleTimeoutMs = 20000;

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// A connection that goes: closed at once, deleted once it has stopped
// emitting (this may run inside one of its signals).
void discard(QTcpSocket *socket)
{
    socket->abort();
    socket->setParent(nullptr);
    socket->deleteLater();
}

// The comma-separated tokens of a header value, trimmed and in lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    QList<QByteArray> out;
    for (const QByteArray &t : value.split(','))
        out.append(t.trimmed().toLower());
    return out;
}

} // namespace

HttpConnectionPool::HttpConnectionPool(QObject *parent) : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnectionPool::clear);
}

HttpConnectionPool::~HttpConnectionPool()
{
    clear();
}

QString HttpConnectionPool::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + u':' +
           QString::number(url.port(defaultPort(scheme)));
}

QTcpSocket *HttpConnectionPool::take(const QUrl &url)
{
    QTcpSocket *socket = m_idle.take(originOf(url));
    if (!socket)
        return nullptr;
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
    const QStringList origins = m_idle.keys();
    for (const QString &origin : origins)
        drop(origin);
}

HttpGet::HttpGet(const QUrl &url, const Headers &headers, int maxRedirects, HttpConnectionPool *pool,
                 QObject *parent)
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

bool HttpGet::hasRawHeader(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    return std::any_of(m_headers.cbegin(), m_headers.cend(), [&](const auto &h) { return h.first == key; });
}

QByteArray HttpGet::rawHeader(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    QByteArray value;
    bool first = true;
    for (const auto &h : m_headers) {
        if (h.first != key)
            continue;
        if (!first)
            value += ", ";
        value += h.second;
        first = false;
    }
    return value;
}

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
    connect(socket, &QAbstractSocket::disconnected, this, &HttpGet::onClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpGet::onClosed);
}

void HttpGet::dropSocket()
{
    if (QTcpSocket *socket = m_socket) {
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

    m_state = State::Status;
    m_sawAnswer = false;
    m_status = 0;
    m_headers.clear();
    m_contentLength = -1;
    m_framing = Framing::None;
    m_in.clear();
    m_socket->write(request);
    m_socket->flush(); // now, not on the next turn of the event loop
}

void HttpGet::onReadable()
{
    if (!m_socket || m_state == State::Done || m_state == State::Connecting)
        return;
    const bool limited = m_state == State::Body && m_readBufferSize > 0;
    if (limited && m_body.size() >= m_readBufferSize)
        return; // taken up again when the reader empties the body
    const QByteArray data = limited ? m_socket->read(m_readBufferSize - m_body.size()) : m_socket->readAll();
    if (data.isEmpty())
        return;
    m_sawAnswer = true;
    if (m_in.isEmpty())
        m_in = data;
    else
        m_in += data;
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
            m_in += rest;
            const QPointer<HttpGet> self(this);
            parse();
            if (!self || m_state == State::Done)
                return;
        }
    }
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_keepAlive = false;
        complete();
        return;
    }
    // A kept connection that the server closed meanwhile: the request goes
    // again once, on a new connection.
    if (m_reused && !m_sawAnswer && !m_retried && m_state == State::Status) {
        m_retried = true;
        dropSocket();
        qCDebug(lcHttpGet) << "kept connection closed by the server, asking again" << m_url;
        m_state = State::Connecting;
        connectFresh();
        return;
    }
    if (m_error.isEmpty()) {
        const bool socketError = m_socket && m_socket->error() != QAbstractSocket::UnknownSocketError &&
                                 m_socket->error() != QAbstractSocket::RemoteHostClosedError;
        m_error = socketError ? m_socket->errorString()
                              : QStringLiteral("the connection closed before the answer ended");
    }
    fail(m_error);
}

bool HttpGet::takeLine(QByteArray &line)
{
    const qsizetype end = m_in.indexOf('\n');
    if (end < 0) {
        if (m_in.size() > kMaxHeaderBytes)
            fail(QStringLiteral("header line too long"));
        return false;
    }
    line = m_in.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    m_in.remove(0, end + 1);
    return true;
}

void HttpGet::parse()
{
    const QPointer<HttpGet> self(this);
    QByteArray line;
    while (self && m_state != State::Done) {
        if (m_state == State::Status) {
            if (!takeLine(line))
                return;
            // "HTTP/1.1 200 OK"
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const int status = parts.value(1).toInt(&ok);
            if (!line.startsWith("HTTP/1.") || parts.size() < 2 || !ok || status < 100 || status > 999) {
                fail(QStringLiteral("not an HTTP answer"));
                return;
            }
            m_minorVersion = line.size() > 7 && line.at(7) == '0' ? 0 : 1;
            m_status = status;
            m_headers.clear();
            m_state = State::Headers;
        } else if (m_state == State::Headers) {
            if (!takeLine(line))
                return;
            if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
                if (m_headers.size() > 500) {
                    fail(QStringLiteral("too many header lines"));
                    return;
                }
                continue;
            }
            if (m_status >= 100 && m_status < 200) {
                m_state = State::Status; // an interim answer; the real one follows
                continue;
            }
            if (!headersDone())
                return;
        } else if (m_state == State::Body) {
            if (m_in.isEmpty())
                return;
            if (m_framing == Framing::Chunked) {
                parseChunks();
            } else if (m_framing == Framing::Length) {
                const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_in.size()));
                m_remaining -= n;
                bodyBytes(n);
                if (self && m_state == State::Body && m_remaining == 0)
                    complete();
            } else {
                bodyBytes(m_in.size());
            }
            return;
        } else {
            return;
        }
    }
}

// The headers of a final answer: follows a redirect, or sets up the body.
bool HttpGet::headersDone()
{
    if (isRedirect(m_status) && hasRawHeader("location"))
        return followRedirect();

    const QList<QByteArray> connection = tokens(rawHeader("connection"));
    m_keepAlive = m_minorVersion == 1 ? !connection.contains("close") : connection.contains("keep-alive");

    const QByteArray encoding = rawHeader("transfer-encoding").toLower();
    if (hasRawHeader("content-length")) {
        qint64 length = -1;
        for (const QByteArray &t : tokens(rawHeader("content-length"))) {
            bool ok = false;
            const qint64 v = t.toLongLong(&ok);
            if (!ok || v < 0 || (length >= 0 && v != length)) {
                fail(QStringLiteral("unreadable Content-Length"));
                return false;
            }
            length = v;
        }
        m_contentLength = length;
    }
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::Length;
        m_remaining = 0;
    } else if (encoding.contains("chunked")) {
        m_framing = Framing::Chunked;
        m_chunk = Chunk::Size;
    } else if (m_contentLength >= 0) {
        m_framing = Framing::Length;
        m_remaining = m_contentLength;
    } else {
        m_framing = Framing::UntilClose;
    }
    m_state = State::Body;

    const QPointer<HttpGet> self(this);
    emit headersReceived();
    if (!self || m_state != State::Body)
        return false;
    if (m_framing == Framing::Length && m_remaining == 0) {
        complete();
        return false;
    }
    return true;
}

bool HttpGet::followRedirect()
{
    if (m_redirects >= m_maxRedirects) {
        fail(QStringLiteral("too many redirects"));
        return false;
    }
    const QUrl target = m_url.resolved(QUrl::fromEncoded(rawHeader("location")));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || !isWebScheme(scheme) ||
        (m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
         scheme == QLatin1String("http"))) {
        fail(QStringLiteral("redirect to %1 refused").arg(target.toDisplayString()));
        return false;
    }
    ++m_redirects;
    // The redirect's own body is not read: its connection goes.
    dropSocket();
    qCDebug(lcHttpGet) << "redirected to" << target;
    m_url = target;
    m_retried = false;
    m_headers.clear();
    m_status = 0;
    openConnection();
    return false;
}

void HttpGet::parseChunks()
{
    const QPointer<HttpGet> self(this);
    QByteArray line;
    while (self && m_state == State::Body) {
        switch (m_chunk) {
        case Chunk::Size: {
            if (!takeLine(line))
                return;
            const qsizetype ext = line.indexOf(';');
            bool ok = false;
            const qint64 size = (ext >= 0 ? line.left(ext) : line).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(QStringLiteral("unreadable chunk size"));
                return;
            }
            m_remaining = size;
            m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            if (m_in.isEmpty())
                return;
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_in.size()));
            m_remaining -= n;
            if (m_remaining == 0)
                m_chunk = Chunk::DataEnd;
            bodyBytes(n);
            break;
        }
        case Chunk::DataEnd:
            if (!takeLine(line))
                return;
            if (!line.isEmpty()) {
                fail(QStringLiteral("chunk longer than its size"));
                return;
            }
            m_chunk = Chunk::Size;
            break;
        case Chunk::Trailer:
            if (!takeLine(line))
                return;
            if (line.isEmpty()) {
                complete();
                return;
            }
            break;
        }
    }
}

void HttpGet::bodyBytes(qsizetype n)
{
    if (n <= 0)
        return;
    if (n == m_in.size()) {
        if (m_body.isEmpty())
            m_body.swap(m_in);
        else
            m_body += m_in;
        m_in.clear();
    } else {
        m_body.append(m_in.constData(), n);
        m_in.remove(0, n);
    }
    emit readyRead();
}

void HttpGet::complete()
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    if (QTcpSocket *socket = m_socket) {
        detach();
        if (m_keepAlive && m_in.isEmpty() && m_framing != Framing::UntilClose && m_pool) {
            m_pool->giveBack(m_url, socket);
        } else {
            socket->disconnectFromHost();
            socket->setParent(nullptr);
            socket->deleteLater();
        }
    }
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
    m_state = State::Done;
    dropSocket();
}
