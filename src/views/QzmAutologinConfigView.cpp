/*
 * Signs in without user input, using the account and server label from the start settings. The
 * first activation loads the stored configuration through LoginHelper, whose answer leads to
 * configurarDatos(); that checks the account, then the server, opens the popup and hands over to
 * the base class's startRun(). The base class reports failures through showRunAlert(), which this
 * view turns into popup texts. Retry closes the popup, drops the sync helper and goes through
 * configurarDatos() again. Errors found before a popup exists go to the label instead.
 */
#include "views/QzmAutologinConfigView.h"

#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadEvent.h"
#include "com/initializer/ITheme.h"
#include "components/DownloadCatalogPopupForAutoLogin.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/Stage.h"
#include "util/UpdatesTimerHelper.h"
#include "views/StartViews.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAutologinView, "views.QzmAutologinConfigView")

namespace {
// Shared by every instance, so a value set for tests stays until it is set again.
int s_offlineWait = 3000;
} // namespace

void QzmAutologinConfigView::setOfflineWaitForTests(int ms) { s_offlineWait = ms; }

QzmAutologinConfigView::QzmAutologinConfigView(QWidget *parent) : SignInRunView(parent)
{
    m_skin = new ViewBackGroundStyle(this);
    auto *outer = new QVBoxLayout(m_skin->contentGroup());
    outer->setContentsMargins(20, 20, 20, 20);
    // no logo is shown: the container stays empty
    m_logoLoginContainer = new QWidget(m_skin->contentGroup());
    m_logoLoginContainer->setObjectName(QStringLiteral("logoLoginContainer"));
    m_error = new QLabel(m_skin->contentGroup());
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    setTextColour(m_error, 0xc00000);
    QFont f;
    f.setPixelSize(m_state == Public::SMALL.get() ? 20 : 18);
    m_error->setFont(f);
    outer->addStretch(1);
    outer->addWidget(m_logoLoginContainer, 0, Qt::AlignHCenter);
    outer->addWidget(m_error);
    outer->addStretch(2);
}

QWidget *QzmAutologinConfigView::createNavigationContent(QWidget *parent) const { return newTitleLogo(parent); }

QSize QzmAutologinConfigView::minimumSizeHint() const
{
    // Leaves 40 pixels beyond the popup in each direction, and does not go below the base view's
    // own minimum.
    return (popUpSize() + QSize(40, 40)).expandedTo(NavigatorView::minimumSizeHint());
}

QSize QzmAutologinConfigView::popUpSize() { return {qRound(434 * Public::scaleH), qRound(247 * Public::scaleV)}; }

void QzmAutologinConfigView::activate()
{
    // The start work runs on the first activation only; later ones just hide the action bar and
    // follow the orientation again.
    if (!m_created) {
        m_created = true;
        creationComplete();
    }
    // a theme that keeps its action bar still loses it here, without animation
    if (ViewNavigator *nav = navigator()) {
        const ITheme *theme = Public::getTheme();
        nav->setActionBarVisible(false, theme && theme->hideActionBar());
    }
    followStageOrientation();
}

void QzmAutologinConfigView::creationComplete()
{
    UpdatesTimerHelper::disposeChecker();
    m_loginHelper = new LoginHelper(this);
    const QString folder = activateStartView();
    // Without a folder nothing is loaded, so no answer arrives and no run starts; the view stays
    // on the error text.
    if (folder.isEmpty()) {
        m_error->setText(MEMORY_ERROR);
        return;
    }
    // either answer starts a run at once
    connect(m_loginHelper, &LoginHelper::answered, this, [this](const QString &) {
        // Dropped on the first answer, so a further one from the same helper cannot start a second
        // run beside the first.
        disconnect(m_loginHelper, &LoginHelper::answered, this, nullptr);
        configurarDatos();
    });
    // Called after the connection is made, so an answer given during the call is not missed.
    m_loginHelper->cargar(folder, Public::preloadInitialUser);
}

void QzmAutologinConfigView::configurarDatos()
{
    resetRunFlags();
    // Copied into members because the run asks for them again later, through runUser() and
    // runPassword(), when it stores or checks the password verifier.
    m_username = Public::autologinUser;
    m_password = Public::autologinPassword;
    m_selectedServer = m_loginHelper->getServerEspecifico(Public::selectedStaticServer);
    // nothing is stored, shown or sent without an account
    if (m_username.isEmpty() || m_password.isEmpty()) {
        qCWarning(lcAutologinView).noquote() << MISSING_ACCOUNT;
        m_error->setText(MISSING_ACCOUNT);
        return;
    }
    // a run needs a server: without one nothing is stored and no request goes out
    if (!m_selectedServer) {
        qCWarning(lcAutologinView) << "no server labelled" << Public::selectedStaticServer;
        // The popup is opened just to carry the message, with neither Retry nor Cancel: the label
        // comes from the settings, so another try would look for the same server.
        openPopUp();
        mostrarMensajeErrorDescarga(
            QStringLiteral("Server not found!\n\nNo server is labelled \"%1\".").arg(Public::selectedStaticServer),
            false, false);
        return;
    }
    // Opened before the run starts, since progress and alerts that find no popup are dropped.
    openPopUp();
    // the password comes from the build settings: it is never written to the keyring
    startRun(m_username, m_password, true, Configuracion::PassStorage::RunOnly);
}

void QzmAutologinConfigView::openPopUp()
{
    auto *popup = new DownloadCatalogPopupForAutoLogin(this);
    // The retry request is listened to here, the cancel request in openRunPopUp(); closePopUp()
    // removes both.
    EventListeners::listen(popup, DownloadEvent::DOWNLOAD_RETRY_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        downloadRetryRequestHandler();
    });
    openRunPopUp(popup, popUpSize());
}

int QzmAutologinConfigView::offlineWait() const { return s_offlineWait; }

void QzmAutologinConfigView::mostrarMensajeErrorDescarga(const QString &text, bool retryVisible, bool cancelVisible)
{
    if (DownloadCatalogPopupForAutoLogin *popup = mPopUp())
        popup->setAlertMode(text, retryVisible, cancelVisible);
}

void QzmAutologinConfigView::showRunAlert(RunAlert alert)
{
    // The alerts that end a run use the default buttons, Retry shown and Cancel hidden.
    // OfflineLoading hides both, because the home view follows by itself after the wait.
    switch (alert) {
    case RunAlert::InvalidCredentials:
        mostrarMensajeErrorDescarga(QStringLiteral("Invalid Credentials!"));
        break;
    case RunAlert::SessionInUse:
        mostrarMensajeErrorDescarga(QStringLiteral("The account is being used in another device!"));
        break;
    case RunAlert::HistoryNotFound:
        mostrarMensajeErrorDescarga(QStringLiteral("Connection Error. Catalogs History Not Found."));
        break;
    case RunAlert::OfflineEmpty:
        mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nCatalogs History Not Found!"));
        break;
    case RunAlert::OfflineLoading:
        mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"), false, false);
        break;
    }
}

void QzmAutologinConfigView::downloadCancelRequestHandler()
{
    // cancelRun() removes the cancel listener but leaves the popup open with its retry listener,
    // so the alert shown below can still start a new run.
    cancelRun();
    // A wait still running would push the home view after the cancel.
    m_offlineWait.stop();
    mostrarMensajeErrorDescarga(QStringLiteral("Download canceled by user"));
}

void QzmAutologinConfigView::downloadRetryRequestHandler()
{
    if (runPopUp())
        EventListeners::unlisten(runPopUp(), DownloadEvent::DOWNLOAD_RETRY_REQUEST, this);
    // The old popup and helper go before configurarDatos(), which creates new ones and overwrites
    // the pointers to them.
    closePopUp();
    disposeSyncHelper();
    m_offlineWait.stop();
    // The account and server are looked up anew, and the run flags are reset, so an offline
    // attempt leaves no trace in the next one.
    configurarDatos();
}
