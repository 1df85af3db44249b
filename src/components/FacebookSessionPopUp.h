#pragma once

#include "com/util/Observable.h"
#include "components/BitmapImage.h"
#include "components/PopUpContainer.h"
#include "platform/FacebookClient.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class BusyIndicator;
class DownloadCatalogPopUpSkin;
class QLabel;
class QPushButton;
namespace platform {
class WebView;
}

// The Facebook account popup: shows the account the Facebook client is
// signed in to and offers sign-in (in a web view laid over the stage) or
// sign-out. It never closes itself: it asks with a bubbling
// "CLOSE_FACEBOOK_REQUEST". A sign-out clears the runtime's local object
// folder; on Android it also clears the web view caches and the databases
// of the application's data folder and quits.
class FacebookSessionPopUp : public PopUpContainer {
    Q_OBJECT
    QZM_OBSERVABLE(QString, mensaje, setMensaje)
    QZM_OBSERVABLE(double, closeX, setCloseX)
    QZM_OBSERVABLE(double, closeY, setCloseY)
public:
    static inline const QStringList PERMISSIONS = {QStringLiteral("user_photos"), QStringLiteral("publish_stream")};

    explicit FacebookSessionPopUp(QWidget *parent = nullptr);
    ~FacebookSessionPopUp() override;

    // The sign-in web view, or nullptr.
    platform::WebView *webView() const { return m_webView.get(); }
    const std::optional<platform::FacebookSession> &session() const { return m_session; }

    QWidget *groupBusyIndicator() const { return m_groupBusyIndicator; }
    QWidget *loginGroup() const { return m_loginGroup; }
    QWidget *logOutGroup() const { return m_logOutGroup; }
    QWidget *statusGroup() const { return m_statusGroup; }
    QWidget *askGroup() const { return m_askGroup; }
    QLabel *ask1() const { return m_ask1; }
    QLabel *ask2() const { return m_ask2; }
    QLabel *sessionLabel() const { return m_sessionLabel; }
    // the caption in the box's title band
    QLabel *titleLabel() const { return m_title; }
    QPushButton *loginButton() const { return m_loginButton; }
    QPushButton *logoutButton() const { return m_logoutButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelAskButton() const { return m_cancelAskButton; }
    BitmapImage *botonCerrar() const { return m_botonCerrar; }

    // Takes the web view off the stage (the owner does it on a press outside).
    void detachWebView();

    // The folders a successful sign-out deletes on Android, inside the
    // application's private data folder for that application id; none for
    // an empty id.
    static QStringList androidDataFolders(const QString &appId);
    // Deletes folder with its contents only when it lies strictly inside
    // root; false when it was refused or could not be deleted.
    static bool removeFolderInside(const QString &root, const QString &folder);
    // The application's private data folder on Android; none for an empty id.
    static QString androidDataRoot(const QString &appId);
    static void setAndroidDataRootForTests(const QString &root);
    // What the Android sign-out calls instead of quitting the application.
    static void setQuitForTests(std::function<void()> quit);

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void creationComplete();
    void showOnly(QWidget *shown);
    void setSessionLine();
    void onInit(const std::optional<platform::FacebookSession> &result);
    void login();
    void logout();
    void confirmLogout();
    void cerrar();
    void requestClose();
    void placeWebView();
    void onStageResized();
    static void afterLogout(QPointer<FacebookSessionPopUp> popup, bool ok);

    DownloadCatalogPopUpSkin *m_skin;
    QWidget *m_groupBusyIndicator;
    BusyIndicator *m_busyIndicator;
    QWidget *m_loginGroup;
    QPushButton *m_loginButton;
    QWidget *m_logOutGroup;
    QLabel *m_title;
    QLabel *m_sessionLabel;
    QPushButton *m_logoutButton;
    QWidget *m_statusGroup;
    QWidget *m_askGroup;
    QLabel *m_ask1;
    QLabel *m_ask2;
    QPushButton *m_okButton;
    QPushButton *m_cancelAskButton;
    QPushButton *m_cancelButton;
    // shown by the popup layer outside the popup, and deleted by it
    QPointer<BitmapImage> m_botonCerrar;

    std::optional<platform::FacebookSession> m_session;
    std::unique_ptr<platform::WebView> m_webView;
    QMetaObject::Connection m_orientation;
    QMetaObject::Connection m_turn;
    QString m_lastOrientation;
};
