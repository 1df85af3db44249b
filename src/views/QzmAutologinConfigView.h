#pragma once

#include "components/DownloadCatalogPopupForAutoLogin.h"
#include "views/SignInRunView.h"

#include <QMetaObject>

class QLabel;
class ViewBackGroundStyle;

// The auto-login view: no form. Once created it signs in with the start
// mode's account on the start mode's server, as the login view does, and
// pushes the home view; its progress popup offers Retry and Cancel. It is
// destroyed whenever another view covers it, and every creation starts a run.
class QzmAutologinConfigView : public SignInRunView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("QzmAutologinConfigView");
    // The text of a start mode without its account.
    static inline const QString MISSING_ACCOUNT =
        QStringLiteral("Public.autologinUser and Public.autologinPassword must not be null");

    explicit QzmAutologinConfigView(QWidget *parent = nullptr);

    // The wait before the home view after an offline sign-in (3000 ms).
    static void setOfflineWaitForTests(int ms);

    QLabel *error() const { return m_error; }
    QWidget *logoLoginContainer() const { return m_logoLoginContainer; }
    ViewBackGroundStyle *skin() const { return m_skin; }
    DownloadCatalogPopupForAutoLogin *mPopUp() const
    {
        return static_cast<DownloadCatalogPopupForAutoLogin *>(runPopUp());
    }
    QString username() const { return m_username; }
    // room for the progress box, which is all the view shows
    QSize minimumSizeHint() const override;

protected:
    static QSize popUpSize();
    void activate() override;
    QString viewTitle() const override { return {}; }
    QWidget *createNavigationContent(QWidget *parent) const override;
    void showRunAlert(RunAlert alert) override;
    QString runUser() const override { return m_username; }
    QString runPassword() const override { return m_password; }
    int offlineWait() const override;
    void downloadCancelRequestHandler() override;

private:
    void creationComplete();
    void configurarDatos();
    void openPopUp();
    void mostrarMensajeErrorDescarga(const QString &text, bool retryVisible = true, bool cancelVisible = false);
    void downloadRetryRequestHandler();

    ViewBackGroundStyle *m_skin = nullptr;
    QWidget *m_logoLoginContainer = nullptr;
    QLabel *m_error = nullptr;

    QString m_username;
    QString m_password;
    bool m_created = false;
};
