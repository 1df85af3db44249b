#include "support/CatalogServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
QByteArray exchange(const QUrl &url, const QByteArray &method, const QByteArray &body, int *status)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = method == "GET" ? nam.get(request) : nam.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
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
    QStringList args{QStringLiteral("--port"),      QStringLiteral("0"),
                     QStringLiteral("--fixtures"),  fixtures,
                     QStringLiteral("--web"),       web,
                     QStringLiteral("--stats-out"), statsFile()};
    args += extraArgs;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(binary(), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("LISTENING ")) {
        m_error = QStringLiteral("catalog-server did not start: ") + QString::fromUtf8(out);
        return;
    }
    m_port = quint16(line.mid(10).toUInt());
}

CatalogServer::~CatalogServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QUrl CatalogServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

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

QJsonArray CatalogServer::requests()
{
    return QJsonDocument::fromJson(
               exchange(baseUrl().resolved(QUrl(QStringLiteral("__control/requests"))), "GET", {}, nullptr))
        .array();
}
