#pragma once

#include "com/config/ServerRecord.h"
#include "com/core/IndexSyncHelper.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/MessagePopUp.h"
#include "views/ViewNavigator.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class BitmapImage;
class LoginHelper;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ViewBackGroundStyle;

// The login view: the sign-in form. A run stores the typed account, brings
// the local catalog index up to date, stores the password for offline
// sign-in, reads the index into Public::catalogsArr and pushes the home view;
// without a connection it signs in offline with the stored password.
// It is destroyed whenever another view covers it.
class qorvaneSyncMobConfiguracion : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("qorvaneSyncMobConfiguracion");

    struct RememberMeOption {
        QString label;
        bool value;
    };

    explicit qorvaneSyncMobConfiguracion(QWidget *parent = nullptr);
    ~qorvaneSyncMobConfiguracion() override;
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Auto; }

    // The wait before the home view after an offline sign-in (3000 ms).
    static void setOfflineWaitForTests(int ms);

    // controls
    QWidget *logoLoginContainer() const { return m_logoLoginContainer; }
    QLineEdit *terminal() const { return m_terminal; }
    QLineEdit *pass() const { return m_pass; }
    QComboBox *serverButton() const { return m_serverButton; }
    QComboBox *rememberMeButton() const { return m_rememberMeButton; }
    QPushButton *asignar() const { return m_asignar; }
    QLabel *error() const { return m_error; }
    // the line saying that the stored password could not be read
    QLabel *passNotice() const { return m_passNotice; }
    QWidget *formColumn() const { return m_form; }
    QList<QLabel *> captions() const { return m_captions; }
    ViewBackGroundStyle *skin() const { return m_skin; }

    // state
    const std::optional<ServerRecord> &selectedServer() const { return m_selectedServer; }
    IndexSyncHelper *syncHelper() const { return m_syncHelper; }
    DownloadCatalogPopUp *mPopUp() const { return m_mPopUp; }
    MessagePopUp *fieldsPopUp() const { return m_fieldsPopUp; }
    const QList<RememberMeOption> &rememberMeOptions() const { return m_rememberMeOptions; }
    bool rememberMeValue() const { return m_rememberMeValue; }
    bool comboServersVisible() const { return m_comboServersVisible; }
    bool connectionError() const { return m_connectionError; }
    bool validarIndiceVacio() const { return m_validarIndiceVacio; }
    QString currentState() const { return m_state; }
    bool isOfflineWaitRunning() const { return m_offlineWait.isActive(); }
    // remember-me is on and the stored password has not answered yet
    bool isWaitingForStoredPass() const { return m_waitingForPass; }

    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    void deactivate() override;
    QString viewTitle() const override { return {}; }
    QWidget *createNavigationContent(QWidget *parent) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void applyState();
    void creationComplete();
    void cargarModelo();
    void modeloConfigurado();
    void habilitarConfiguracion();
    void fillServers();
    void onStoredPass(bool read);
    void focusFirstEmptyField();
    void configurarDatos();
    [[nodiscard]] bool cambioServidor() const;
    void mostrarMensajeErrorDescarga(const QString &text, const QString &buttonLabel = QString(),
                                     bool cancelVisible = true);
    void onDataBaseReady(const SyncOperationResultEvent &event);
    void onIndiceActualizadoOK(const SyncOperationResultEvent &event);
    void onIndiceActualizadoERROR(const SyncOperationErrorEvent &event);
    void onIndiceCatalogosLoadOK(const SyncOperationResultEvent &event);
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);
    void onDataBaseError();
    void selectIndex();
    void loadIndexLater();
    void goToIndex();
    void closePopUp();
    void createAlert(const QString &first, const QString &second);
    void downloadCancelRequestHandler();
    void disposeSyncHelper();
    void dropStep();
    void onStageResized();
    void pickServer(int index);
    void pickRememberMe(int index);
    QSize popUpSize() const;

    ViewBackGroundStyle *m_skin = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_logoLoginContainer = nullptr;
    QLineEdit *m_terminal = nullptr;
    QLineEdit *m_pass = nullptr;
    QComboBox *m_serverButton = nullptr;
    QComboBox *m_rememberMeButton = nullptr;
    QPushButton *m_asignar = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_passNotice = nullptr;
    QWidget *m_serverRow = nullptr;
    QList<QLabel *> m_captions;

    LoginHelper *m_loginHelper = nullptr;
    std::optional<ServerRecord> m_selectedServer;
    QList<ServerRecord> m_servers;
    QPointer<IndexSyncHelper> m_syncHelper;
    QPointer<DownloadCatalogPopUp> m_mPopUp;
    QPointer<MessagePopUp> m_fieldsPopUp;
    QList<RememberMeOption> m_rememberMeOptions;
    bool m_rememberMeValue = false;
    bool m_comboServersVisible = true;
    bool m_connectionError = false;
    bool m_validarIndiceVacio = false;
    bool m_created = false;
    bool m_waitingForPass = false;
    QString m_state = QStringLiteral("SMALL");
    QString m_lastOrientation;

    QList<QMetaObject::Connection> m_step;
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_orientation;
    QTimer m_offlineWait;
};
