#pragma once

#include "com/config/Configuracion.h"
#include "com/config/ServerRecord.h"
#include "com/core/IndexSyncHelper.h"
#include "views/ViewNavigator.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class DownloadProgressPopUp;
class LoginHelper;

// A view that signs in: it brings the local catalog index up to date under
// a progress popup, stores the password for offline sign-in, reads the index
// into Public::catalogsArr and pushes the home view; without a connection it
// signs in offline with the stored password. Where the account comes from,
// which popup shows and how its alerts read is the subclass's.
class SignInRunView : public NavigatorView {
    Q_OBJECT
public:
    ~SignInRunView() override;
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Auto; }

    IndexSyncHelper *syncHelper() const { return m_syncHelper; }
    const std::optional<ServerRecord> &selectedServer() const { return m_selectedServer; }
    bool connectionError() const { return m_connectionError; }
    bool validarIndiceVacio() const { return m_validarIndiceVacio; }
    QString currentState() const { return m_state; }
    bool isOfflineWaitRunning() const { return m_offlineWait.isActive(); }

protected:
    explicit SignInRunView(QWidget *parent);

    // what can go wrong in a run, worded by each view
    enum class RunAlert { InvalidCredentials, SessionInUse, HistoryNotFound, OfflineEmpty, OfflineLoading };
    virtual void showRunAlert(RunAlert alert) = 0;
    virtual QString runUser() const = 0;
    virtual QString runPassword() const = 0;
    // the wait before the home view after an offline sign-in
    virtual int offlineWait() const = 0;
    virtual void downloadCancelRequestHandler() = 0;
    // Signed in, before the home view: true when the view shows a notice
    // first and goes on to the home view itself.
    virtual bool signedInNotice() { return false; }

    // a new run starts with no error and trusts the index it downloads
    void resetRunFlags();
    // Hands the run's account to the login helper and starts the index run.
    // Another account, password or server than last time forgets the server
    // signature first; a password known only by its stored verifier is
    // checked off the event thread, and the run starts once that is done.
    void startRun(const QString &user, const QString &password, bool remember,
                  Configuracion::PassStorage storage = Configuracion::PassStorage::SecretStore);
    // takes the popup, fills it for the first step and opens it over the view
    void openRunPopUp(DownloadProgressPopUp *popup, const QSize &size);
    // the first step of the index run
    void startIndexSync();
    // stops the run and forgets the server signature; the popup stays
    void cancelRun();
    // The account stored now comes back, signature included, unless the run
    // about to start succeeds: a sign-in over a signed-in list that fails
    // leaves that list's account stored.
    void keepStoredAccountUnlessSignedIn();
    void disposeSyncHelper();
    void closePopUp();
    void goToIndex();
    DownloadProgressPopUp *runPopUp() const { return m_mPopUp; }

    // on a large screen popups follow the stage's turns; a small one stays upright
    void followStageOrientation();
    void deactivate() override;
    // centres the view's popups on the stage once it has turned
    virtual void centerPopUps(const QSizeF &stage);
    // the popups stay centred on the view as the window changes size
    void resizeEvent(QResizeEvent *event) override;

    LoginHelper *m_loginHelper = nullptr;
    std::optional<ServerRecord> m_selectedServer;
    QString m_state;
    QTimer m_offlineWait;

private:
    struct StoredAccount {
        QString terminal;
        std::optional<ServerRecord> server;
        QString pass;
        bool chkPass = false;
        QString tipoAcceso;
        bool sendStatistics = false;
        bool notShare = false;
        QString firmaServicio;
        Configuracion::PassStorage passStorage = Configuracion::PassStorage::SecretStore;
    };
    static StoredAccount storedAccount();
    // the run failed: what was stored before it is stored again
    void restoreStoredAccount();

    [[nodiscard]] bool cambioServidor() const;
    void dropStep();
    void onDataBaseReady(const SyncOperationResultEvent &event);
    void onIndiceActualizadoOK(const SyncOperationResultEvent &event);
    void onIndiceActualizadoERROR(const SyncOperationErrorEvent &event);
    void onIndiceCatalogosLoadOK(const SyncOperationResultEvent &event);
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);
    void onDataBaseError();
    void selectIndex();
    void onStageResized();
    // a pending check of the stored verifier never answers
    void dropPassCheck();
    void finishPassCheck();

    QPointer<IndexSyncHelper> m_syncHelper;
    QPointer<DownloadProgressPopUp> m_mPopUp;
    // context of the verifier check under way, if any
    QPointer<QObject> m_passCheck;
    bool m_connectionError = false;
    bool m_validarIndiceVacio = false;
    QList<QMetaObject::Connection> m_step;
    QMetaObject::Connection m_progress;
    std::optional<StoredAccount> m_storedBefore;
    QString m_lastOrientation;
    QMetaObject::Connection m_orientation;
};
