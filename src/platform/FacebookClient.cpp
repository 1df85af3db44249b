/*
 * Signs a user in to Facebook, remembers the session between runs and sends Graph API posts over
 * HTTP. Both init(), with a token read from disk, and login(), with one taken from the web view's
 * redirect, lead to readMe(), which fetches the user's names, fills m_session and has keep() write
 * the token. api() needs that session, and logout() clears it together with its file. init() must
 * come before login(), because it sets the application id that the dialog and the kept file use.
 * Answers that need no request are posted with a zero timer, so they arrive after the call has
 * returned.
 */
#include "platform/FacebookClient.h"

#include "platform/Folders.h"
#include "platform/WebView.h"
#include "qzm_build_settings.h"

#include <QBuffer>
#include <QDir>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcFacebook, "com.platform.FacebookClient")

namespace platform {

namespace {
std::unique_ptr<FacebookClient> &slot()
{
    static std::unique_ptr<FacebookClient> client;
    return client;
}

const QString kKeptFile = QStringLiteral("facebook.session");

// One slash joins the two whichever side brings it: a base path "/v1/" with "me" or "/me" gives
// "/v1/me".
QUrl joined(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString p = url.path();
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    url.setPath(p + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    return url;
}
} // namespace

FacebookClient &FacebookClient::instance()
{
    auto &c = slot();
    if (!c)
        c = std::make_unique<FacebookClientDesktop>(QUrl(QString::fromUtf8(BuildSettings::facebookGraph)),
                                                    QUrl(QString::fromUtf8(BuildSettings::facebookDialog)));
    return *c;
}

void FacebookClient::install(std::unique_ptr<FacebookClient> client) { slot() = std::move(client); }

// --- desktop ---

FacebookClientDesktop::FacebookClientDesktop(const QUrl &graphBase, const QUrl &dialogBase, QObject *parent)
    : FacebookClient(parent), m_graph(graphBase), m_dialog(dialogBase), m_network(new QNetworkAccessManager(this))
{
}

FacebookClientDesktop::~FacebookClientDesktop() { disconnect(m_loginWatch); }

QString FacebookClientDesktop::localObjectFolder()
{
    return QDir(Folders::instance().applicationStorage()).filePath(QStringLiteral("#SharedObjects"));
}

// The file counts only for the application id it was written for. A missing file, broken JSON or
// another id gives an empty string, which init() takes as no session.
QString FacebookClientDesktop::keptToken() const
{
    QFile f(QDir(localObjectFolder()).filePath(kKeptFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    return o.value(QLatin1String("appId")).toString() == m_appId ? o.value(QLatin1String("token")).toString()
                                                                 : QString();
}

void FacebookClientDesktop::keep() const
{
    if (!m_sessionManagement || !m_session)
        return;
    QDir().mkpath(localObjectFolder());
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
    // leaves the earlier session file whole.
    QSaveFile f(QDir(localObjectFolder()).filePath(kKeptFile));
    if (!f.open(QIODevice::WriteOnly))
        return;
    // The permissions are narrowed to the owner before the token is written, not after.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QJsonObject o{{QStringLiteral("appId"), m_appId}, {QStringLiteral("token"), m_session->accessToken}};
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!f.commit())
        qCWarning(lcFacebook) << "session not kept";
}

void FacebookClientDesktop::init(const QString &appId, SessionCallback callback)
{
    // Set first, because keptToken() compares the file's id with m_appId.
    m_appId = appId;
    const QString token = keptToken();
    if (token.isEmpty()) {
        // The timer has the client as its context, so the callback is dropped if the client is
        // destroyed first.
        QTimer::singleShot(0, this, [callback] { callback(std::nullopt); });
        return;
    }
    readMe(token, std::move(callback));
}

void FacebookClientDesktop::readMe(const QString &token, SessionCallback callback)
{
    QUrl url = joined(m_graph, QStringLiteral("/me"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,first_name,last_name"));
    q.addQueryItem(QStringLiteral("access_token"), token);
    url.setQuery(q);
    QNetworkRequest request(url);
    // In milliseconds; a transfer aborted by the timeout also ends in finished(), so the callback
    // still gets an answer.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, token, callback] {
        reply->deleteLater();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        // A reply can carry an error object in its JSON, so both signs of failure are checked. A
        // failure leaves m_session and the kept file as they were.
        if (reply->error() != QNetworkReply::NoError || o.contains(QLatin1String("error"))) {
            qCDebug(lcFacebook) << "user not read" << reply->error();
            callback(std::nullopt);
            return;
        }
        FacebookSession s;
        s.userId = o.value(QLatin1String("id")).toString();
        s.firstName = o.value(QLatin1String("first_name")).toString();
        s.lastName = o.value(QLatin1String("last_name")).toString();
        s.accessToken = token;
        // Stored before keep(), which takes the token from m_session.
        m_session = s;
        keep();
        callback(m_session);
    });
}

void FacebookClientDesktop::login(SessionCallback callback, const QStringList &permissions, WebView *webView)
{
    if (!webView) {
        QTimer::singleShot(0, this, [callback] { callback(std::nullopt); });
        return;
    }
    // Ends the watch of an earlier sign-in, since m_loginWatch holds a single connection.
    disconnect(m_loginWatch);
    const QUrl redirect = joined(m_dialog, QStringLiteral("/connect/login_success.html"));
    QUrl url = joined(m_dialog, QStringLiteral("/dialog/oauth"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), m_appId);
    q.addQueryItem(QStringLiteral("redirect_uri"), redirect.toString());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    q.addQueryItem(QStringLiteral("display"), QStringLiteral("popup"));
    q.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    url.setQuery(q);
    m_loginView = webView;
    // Connected before load(), so that a location change during loading is not missed.
    m_loginWatch = connect(webView, &WebView::locationChanged, this, [this, redirect, callback](const QUrl &at) {
        // Query and fragment are stripped for the comparison because the answer travels in them;
        // the dialog's other pages are passed over.
        if (at.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) != redirect)
            return;
        disconnect(m_loginWatch);
        // the page is done with: the web view leaves the stage
        if (m_loginView)
            m_loginView->detach();
        // A fragment "access_token=T&expires_in=60" yields the token T. Without a fragment the
        // query is read, and an answer that has no token, such as "error=access_denied", counts as
        // a refusal.
        const QUrlQuery answer(at.fragment().isEmpty() ? at.query() : at.fragment());
        const QString token = answer.queryItemValue(QStringLiteral("access_token"));
        if (token.isEmpty()) {
            qCDebug(lcFacebook) << "sign-in refused";
            callback(std::nullopt);
            return;
        }
        readMe(token, callback);
    });
    if (!webView->load(url)) {
        disconnect(m_loginWatch);
        QTimer::singleShot(0, this, [callback] { callback(std::nullopt); });
    }
}

void FacebookClientDesktop::logout(BoolCallback callback, const QString &site)
{
    Q_UNUSED(site);
    // A redirect that arrives after the sign-out is no longer acted on.
    disconnect(m_loginWatch);
    m_session.reset();
    // Without the file the next init() finds no token and answers with no session.
    QFile::remove(QDir(localObjectFolder()).filePath(kKeptFile));
    QTimer::singleShot(0, this, [callback] { callback(true); });
}

void FacebookClientDesktop::api(const QString &method, const QVariantMap &params, PostCallback callback)
{
    if (!m_session) {
        QTimer::singleShot(0, this, [callback] { callback(false, {}); });
        return;
    }
    QNetworkRequest request(joined(m_graph, method));
    request.setTransferTimeout(10000);
    QNetworkReply *reply = nullptr;
    bool hasImage = false;
    // One image among the values is enough to send the whole post as a multipart form; otherwise
    // it goes URL-encoded.
    for (const QVariant &v : params)
        hasImage |= v.typeId() == QMetaType::QImage;
    if (hasImage) {
        // a picture goes as a PNG file part of a multipart form
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // Without a file name the part is a plain form field; with one it is also marked as a PNG.
        auto field = [form](const QString &name, const QByteArray &value, const QString &fileName = {}) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(name);
            if (!fileName.isEmpty()) {
                disposition += QStringLiteral("; filename=\"%1\"").arg(fileName);
                part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
            }
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(value);
            form->append(part);
        };
        const QString fileName = params.value(QStringLiteral("fileName")).toString();
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QImage) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                it.value().value<QImage>().save(&buffer, "PNG");
                // With "fileName" set to "photo" the part is called photo.png; without it a
                // parameter "source" gives source.png.
                field(it.key(), png, (fileName.isEmpty() ? it.key() : fileName) + QStringLiteral(".png"));
            } else {
                field(it.key(), it.value().toString().toUtf8());
            }
        }
        field(QStringLiteral("access_token"), m_session->accessToken.toUtf8());
        reply = m_network->post(request, form);
        // The form must outlive the upload; as a child of the reply it is deleted along with it.
        form->setParent(reply);
    } else {
        QUrlQuery body;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            body.addQueryItem(it.key(), it.value().toString());
        body.addQueryItem(QStringLiteral("access_token"), m_session->accessToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(request, body.toString(QUrl::FullyEncoded).toUtf8());
    }
    connect(reply, &QNetworkReply::finished, this, [reply, callback] {
        reply->deleteLater();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        // The parsed object is passed on in either case, so a caller can read the error from it; a
        // body that is no JSON object gives an empty one.
        callback(reply->error() == QNetworkReply::NoError && !o.contains(QLatin1String("error")), o);
    });
}

// --- fake ---

} // namespace platform
