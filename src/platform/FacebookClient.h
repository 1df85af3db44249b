#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace platform {

class WebView;

// The signed-in Facebook account as the client knows it.
struct FacebookSession {
    QString userId;
    QString firstName;   // Graph field first_name
    QString lastName;    // Graph field last_name
    QString accessToken; // never logged
};

// The Facebook client: session, initialisation, sign-in in a web view that
// the caller provides, sign-out and Graph API posts. Every answer arrives
// through its callback on the event loop, never before the call returns.
class FacebookClient : public QObject {
    Q_OBJECT
public:
    using SessionCallback = std::function<void(const std::optional<FacebookSession> &)>;
    using BoolCallback = std::function<void(bool)>;
    using PostCallback = std::function<void(bool ok, const QJsonObject &answer)>;

    using QObject::QObject;

    virtual std::optional<FacebookSession> getSession() const = 0;
    // Restores a kept session for the application id; absent when there is none.
    virtual void init(const QString &appId, SessionCallback callback) = 0;
    // Whether a signed-in session is kept for the next run.
    virtual void setSessionManagement(bool on) = 0;
    // Shows the sign-in page in the web view and answers with the session.
    virtual void login(SessionCallback callback, const QStringList &permissions, WebView *webView) = 0;
    virtual void logout(BoolCallback callback, const QString &site) = 0;
    // A Graph API post (method "/me/feed", "/me/photos", ...) with the session's token.
    virtual void api(const QString &method, const QVariantMap &params, PostCallback callback) = 0;

    // The installed client; the desktop client on first use.
    static FacebookClient &instance();
    static void install(std::unique_ptr<FacebookClient> client);
};

// Graph API over HTTP. The sign-in page is the OAuth dialog; the client
// watches the web view for the redirect that carries the token, then reads
// the user's names from "/me". The kept session lives in the runtime's
// local object folder of the application storage (localObjectFolder()).
class FacebookClientDesktop : public FacebookClient {
    Q_OBJECT
public:
    // graphBase: Graph API address; dialogBase: address of the sign-in dialog.
    FacebookClientDesktop(const QUrl &graphBase, const QUrl &dialogBase, QObject *parent = nullptr);
    ~FacebookClientDesktop() override;

    std::optional<FacebookSession> getSession() const override { return m_session; }
    void init(const QString &appId, SessionCallback callback) override;
    void setSessionManagement(bool on) override { m_sessionManagement = on; }
    void login(SessionCallback callback, const QStringList &permissions, WebView *webView) override;
    void logout(BoolCallback callback, const QString &site) override;
    void api(const QString &method, const QVariantMap &params, PostCallback callback) override;

    // The folder in the application storage where the runtime keeps its
    // locally stored objects.
    static QString localObjectFolder();

private:
    void readMe(const QString &token, SessionCallback callback);
    void keep() const;
    QString keptToken() const;

    QUrl m_graph;
    QUrl m_dialog;
    QString m_appId;
    bool m_sessionManagement = true;
    std::optional<FacebookSession> m_session;
    QNetworkAccessManager *m_network;
    QPointer<WebView> m_loginView;
    QMetaObject::Connection m_loginWatch;
};

} // namespace platform
