#pragma once

#include "com/config/ServerRecord.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/MessagePopUp.h"
#include "views/SignInRunView.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

class BitmapImage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ViewBackGroundStyle;

// The login view: the sign-in form. A run stores the typed account and signs
// in with it. It is destroyed whenever another view covers it.
class qorvaneSyncMobConfiguracion : public SignInRunView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("qorvaneSyncMobConfiguracion");

    struct RememberMeOption {
        QString label;
        bool value;
    };

    explicit qorvaneSyncMobConfiguracion(QWidget *parent = nullptr);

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
    // shown at sign-in when remember-me is on and the password could not be kept
    static inline const QString PASS_NOT_KEPT =
        QStringLiteral("The password could not be kept on this computer.\n\nIt will be asked for at the next start.");
    // how long a signed-in run waits for the secret store to say whether it
    // kept the password; no answer by then counts as not kept
    int passKeptWait = 30000;
    QWidget *formColumn() const { return m_form; }
    QList<QLabel *> captions() const { return m_captions; }
    ViewBackGroundStyle *skin() const { return m_skin; }

    // state
    DownloadCatalogPopUp *mPopUp() const { return static_cast<DownloadCatalogPopUp *>(runPopUp()); }
    MessagePopUp *fieldsPopUp() const { return m_fieldsPopUp; }
    const QList<RememberMeOption> &rememberMeOptions() const { return m_rememberMeOptions; }
    bool rememberMeValue() const { return m_rememberMeValue; }
    bool comboServersVisible() const { return m_comboServersVisible; }
    // remember-me is on and the stored password has not answered yet
    bool isWaitingForStoredPass() const { return m_waitingForPass; }

    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    QString viewTitle() const override { return {}; }
    QWidget *createNavigationContent(QWidget *parent) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void centerPopUps(const QSizeF &stage) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showRunAlert(RunAlert alert) override;
    QString runUser() const override;
    QString runPassword() const override;
    int offlineWait() const override;
    void downloadCancelRequestHandler() override;
    bool signedInNotice() override;

private:
    void buildForm();
    void applyState();
    void creationComplete();
    void passKeptAnswered();
    void cargarModelo();
    void modeloConfigurado();
    void habilitarConfiguracion();
    void fillServers();
    void onStoredPass(bool read);
    void focusFirstEmptyField();
    void configurarDatos();
    void mostrarMensajeErrorDescarga(const QString &text, const QString &buttonLabel = QString(),
                                     bool cancelVisible = true);
    void createAlert(const QString &first, const QString &second);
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
    // the form's minimum size the navigator was last told of
    QSize m_formMinimum;

    QList<ServerRecord> m_servers;
    QPointer<MessagePopUp> m_fieldsPopUp;
    QList<RememberMeOption> m_rememberMeOptions;
    bool m_rememberMeValue = false;
    bool m_comboServersVisible = true;
    bool m_created = false;
    bool m_waitingForPass = false;
    // runs started by this view; answers of an earlier run's store are dropped
    int m_run = 0;
    // the secret store could not keep the password of the current run
    bool m_passNotKept = false;
    // the notice of that is showing: its button goes on to the home view
    bool m_noticeShowing = false;
    // the secret store has not answered the current run's write yet
    bool m_passPending = false;
    // signed in, waiting for that answer before going on
    QTimer m_passKeptWait;
};
