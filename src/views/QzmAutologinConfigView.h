#pragma once

#include "com/config/ServerRecord.h"
#include "com/core/IndexSyncHelper.h"
#include "components/DownloadCatalogPopupForAutoLogin.h"
#include "views/ViewNavigator.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class DownloadCatalogPopupForAutoLogin;
class LoginHelper;
class QLabel;
class ViewBackGroundStyle;

// The auto-login view: no form. Once created it signs in with the start
// mode's account on the start mode's server, as the login view does, and
// pushes the home view; its progress popup offers Retry and Cancel. It is
// destroyed whenever another view covers it, and every creation starts a run.
class QzmAutologinConfigView : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("QzmAutologinConfigView");
    // The text of a start mode without its account.
    static inline const QString MISSING_ACCOUNT =
        QStringLiteral("Public.autologinUser and Public.autologinPassword must not be null");

    explicit QzmAutologinConfigView(QWidget *parent = nullptr);
    ~QzmAutologinConfigView() override;
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Auto; }

    // The wait before the home view after an offline sign-in (3000 ms).
    static void setOfflineWaitForTests(int ms);

    QLabel *error() const { return m_error; }
    QWidget *logoLoginContainer() const { return m_logoLoginContainer; }
    ViewBackGroundStyle *skin() const { return m_skin; }
    DownloadCatalogPopupForAutoLogin *mPopUp() const { return m_mPopUp; }
    IndexSyncHelper *syncHelper() const { return m_syncHelper; }
    const std::optional<ServerRecord> &selectedServer() const { return m_selectedServer; }
    QString username() const { return m_username; }
    bool connectionError() const { return m_connectionError; }
    bool validarIndiceVacio() const { return m_validarIndiceVacio; }
    QString currentState() const { return m_state; }

protected:
    void activate() override;
    void deactivate() override;
    QString viewTitle() const override { return {}; }
    QWidget *createNavigationContent(QWidget *parent) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void creationComplete();
    void configurarDatos();
    [[nodiscard]] bool cambioServidor() const;
    void openPopUp();
    void mostrarMensajeErrorDescarga(const QString &text, bool retryVisible = true, bool cancelVisible = false);
    void onDataBaseReady();
    void onIndiceActualizadoOK(const SyncOperationResultEvent &event);
    void onIndiceActualizadoERROR(const SyncOperationErrorEvent &event);
    void onIndiceCatalogosLoadOK(const SyncOperationResultEvent &event);
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);
    void onDataBaseError();
    void selectIndex();
    void goToIndex();
    void closePopUp();
    void downloadCancelRequestHandler();
    void downloadRetryRequestHandler();
    void disposeSyncHelper();
    void dropStep();
    void onStageResized();

    ViewBackGroundStyle *m_skin = nullptr;
    QWidget *m_logoLoginContainer = nullptr;
    QLabel *m_error = nullptr;

    LoginHelper *m_loginHelper = nullptr;
    std::optional<ServerRecord> m_selectedServer;
    QString m_username;
    QString m_password;
    QPointer<IndexSyncHelper> m_syncHelper;
    QPointer<DownloadCatalogPopupForAutoLogin> m_mPopUp;
    bool m_connectionError = false;
    bool m_validarIndiceVacio = false;
    bool m_created = false;
    QString m_state = QStringLiteral("SMALL");
    QString m_lastOrientation;

    QList<QMetaObject::Connection> m_step;
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_orientation;
    QTimer m_offlineWait;
};
