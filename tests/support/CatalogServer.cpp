/*
 * Runs the catalog-server program as a child process and steers it over HTTP through paths below
 * __control/. The constructor starts it and reads the chosen port from its output; the URLs and
 * control calls all build on that port, so they need a successful start. Control requests go out
 * in two ways: exchange spins a nested event loop, while blockingControl waits on a raw socket
 * without one, which decides whether the caller's other network objects can progress meanwhile.
 */
#include "support/CatalogServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Timers and sockets of the calling thread keep running during the wait, so their slots may fire
// before this returns. Whatever method is named, anything but GET is sent as a POST.
QByteArray exchange(const QUrl &url, const QByteArray &method, const QByteArray &body, int *status)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = method == "GET" ? nam.get(request) : nam.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait to 10 seconds. If no HTTP answer has come by then, the status attribute is
    // unset and reads as 0, which callers testing for 200 take as failure.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}
} // namespace

QString CatalogServer::binary() { return QStringLiteral(QZM_BIN_DIR "/catalog-server"); }

QString CatalogServer::sampleFixtures() { return QDir::cleanPath(QStringLiteral(QZM_BIN_DIR "/../sample-catalogs")); }

CatalogServer::CatalogServer(const QString &fixtures, const QStringList &extraArgs, const QString &web) : m_web(web)
{
    // Port 0 leaves the choice of a free port to the system, so servers running side by side don't
    // collide.
    QStringList args{QStringLiteral("--port"),      QStringLiteral("0"),
                     QStringLiteral("--fixtures"),  fixtures,
                     QStringLiteral("--web"),       web,
                     QStringLiteral("--stats-out"), statsFile()};
    args += extraArgs;
    // Error output goes straight to the test's own; standard output stays readable here for the
    // port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(binary(), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    // The line may arrive in pieces, so output is gathered until a newline, the 15 second deadline
    // or the end of the process.
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    // Without a newline indexOf gives -1 and left returns nothing, so a half-received port number
    // is rejected rather than used.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("LISTENING ")) {
        m_error = QStringLiteral("catalog-server did not start: ") + QString::fromUtf8(out);
        return;
    }
    // The prefix is 10 characters long: "LISTENING 40123" yields 40123.
    m_port = quint16(line.mid(10).toUInt());
}

CatalogServer::~CatalogServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A polite stop gets 5 seconds before the kill; the second wait lets the killed process be
        // collected before m_process is destroyed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QUrl CatalogServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

// The trailing slash matters: resolving messagebroker/amf against /JVT/ gives
// /JVT/messagebroker/amf, whereas against /JVT it would replace JVT.
QUrl CatalogServer::webUrl() const { return baseUrl().resolved(QUrl(m_web + u'/')); }

QUrl CatalogServer::amfUrl() const { return webUrl().resolved(QUrl(QStringLiteral("messagebroker/amf"))); }

QByteArray CatalogServer::post(const QString &what, const QByteArray &json, int *status)
{
    return exchange(baseUrl().resolved(QUrl(QStringLiteral("__control/") + what)), "POST", json, status);
}

bool CatalogServer::addFault(const QString &match, const QString &kind, qint64 value, int count)
{
    const QJsonObject fault{{"match", match}, {"kind", kind}, {"value", value}, {"count", count}};
    int status = 0;
    post(QStringLiteral("fault"), QJsonDocument(fault).toJson(QJsonDocument::Compact), &status);
    return status == 200;
}

bool CatalogServer::release(const QString &match)
{
    int status = 0;
    post(QStringLiteral("release"), QJsonDocument(QJsonObject{{"match", match}}).toJson(QJsonDocument::Compact),
         &status);
    return status == 200;
}

// Returns the number in the release answer's body, or -1 if either request fails. The second
// request's body is dropped; its round trip gives the event loop another turn after the release.
int CatalogServer::releaseAndSettle(const QString &match)
{
    int status = 0;
    const QByteArray sent = post(QStringLiteral("release"),
                                 QJsonDocument(QJsonObject{{"match", match}}).toJson(QJsonDocument::Compact), &status);
    if (status != 200)
        return -1;
    exchange(baseUrl().resolved(QUrl(QStringLiteral("__control/requests"))), "GET", {}, &status);
    return status == 200 ? sent.trimmed().toInt() : -1;
}

// Sets status to 0 until a well-formed answer has been read, so status must not be null here,
// unlike in exchange.
QByteArray CatalogServer::blockingControl(const QByteArray &method, const QString &what, const QByteArray &json,
                                          int *status)
{
    *status = 0;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(method + " /__control/" + what.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                 + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
    // The server closes the connection after its answer.
    QByteArray answer;
    const QDeadlineTimer deadline(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    // Picks up bytes still buffered when the closing connection ended the loop.
    answer += socket.readAll();
    // For "HTTP/1.1 200 OK" the code is the 3 characters from index 9; the body starts 4 bytes
    // past the blank line's position.
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 ") || end < 0)
        return {};
    *status = answer.mid(9, 3).toInt();
    return answer.mid(end + 4);
}

// Polls the request log for up to 10 seconds until no entry whose path contains match is still
// open. Having no matching entry also counts as closed.
bool CatalogServer::releaseAndAwaitClose(const QString &match)
{
    int status = 0;
    blockingControl("POST", QStringLiteral("release"),
                    QJsonDocument(QJsonObject{{"match", match}}).toJson(QJsonDocument::Compact), &status);
    if (status != 200)
        return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QJsonArray log =
            QJsonDocument::fromJson(blockingControl("GET", QStringLiteral("requests"), {}, &status)).array();
        if (status != 200)
            return false;
        bool open = false;
        for (const QJsonValue &v : log) {
            const QJsonObject r = v.toObject();
            // An entry without a closed field reads as false and therefore counts as open.
            if (r.value(QStringLiteral("path")).toString().contains(match)
                && !r.value(QStringLiteral("closed")).toBool())
                open = true;
        }
        if (!open)
            return true;
    }
    return false;
}

bool CatalogServer::reset()
{
    int status = 0;
    post(QStringLiteral("reset"), {}, &status);
    return status == 200;
}

bool CatalogServer::switchFixtures(const QString &dir)
{
    int status = 0;
    post(QStringLiteral("fixtures"), QJsonDocument(QJsonObject{{"dir", dir}}).toJson(QJsonDocument::Compact), &status);
    return status == 200;
}

// A failed request or unparsable body gives an empty array, the same as an empty log.
QJsonArray CatalogServer::requests()
{
    return QJsonDocument::fromJson(
               exchange(baseUrl().resolved(QUrl(QStringLiteral("__control/requests"))), "GET", {}, nullptr))
        .array();
}
