/*
 * Runs a sign-in from the account to the home view, for views that supply the user, the password
 * and the alert texts. startRun() stores the account, then one IndexSyncHelper goes through three
 * steps: prepare the database, update the index from the server, read the index. When the update
 * fails for a reason other than the account, the password is checked against the stored verifier
 * and the local index is read instead. The account stored before is kept in m_storedBefore until
 * the run succeeds, and is put back if it is cancelled or the view goes. Each step has its own
 * pair of connections, which must be dropped before the next is made.
 */
#include "views/SignInRunView.h"

#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "com/config/PassManager.h"
#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/descargas/events/DownloadEvent.h"
#include "components/DownloadProgressPopUp.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "views/qorvanePlayerCatalogsHomeView.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignInRun, "views.SignInRunView")

SignInRunView::SignInRunView(QWidget *parent) : NavigatorView(parent)
{
    m_offlineWait.setSingleShot(true);
    // Runs after the offline message has been shown. When signedInNotice() returns true, the popup
    // stays and no view is pushed from here.
    connect(&m_offlineWait, &QTimer::timeout, this, [this] {
        if (signedInNotice())
            return;
        closePopUp();
        goToIndex();
    });
    // Any size class other than "MEDIUM" takes the "SMALL" layout.
    m_state = Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
}

SignInRunView::~SignInRunView()
{
    // a run still going ends with the view
    if (m_syncHelper) {
        // The listeners go first, so nothing the helper emits while it is cancelled or disposed
        // reaches a view being destroyed. The helper is a child of the view and is deleted with
        // it.
        dropStep();
        disconnect(m_progress);
        m_syncHelper->cancelarDescargasPendientes();
        m_syncHelper->dispose();
    }
    // Does nothing after a successful sign-in, which has already let go of the kept account.
    restoreStoredAccount();
}

SignInRunView::StoredAccount SignInRunView::storedAccount()
{
    // The values are matched to the fields by position, so their order must follow the struct's.
    return {Configuracion::getTerminal(), Configuracion::getServerSeleccionado(), Configuracion::getPass(),
            Configuracion::getChkPass(),  Configuracion::getTipoAcceso(),         Configuracion::getSendStatistics(),
            Configuracion::getNotShare(), Configuracion::getFirmaServicio(),      Configuracion::getPassStorage()};
}

void SignInRunView::keepStoredAccountUnlessSignedIn()
{
    // a password that has not been read cannot be put back
    if (!Configuracion::isPassKnown() || !Configuracion::getServerSeleccionado())
        return;
    // The copy taken here has a server, on which restoreStoredAccount() relies when it
    // dereferences before.server.
    m_storedBefore = storedAccount();
}

void SignInRunView::restoreStoredAccount()
{
    if (!m_storedBefore)
        return;
    // Taking the value out empties the member, so the account is put back once: after a cancel,
    // the destructor's call finds nothing to do.
    const StoredAccount before = *std::exchange(m_storedBefore, std::nullopt);
    const StoredAccount now = storedAccount();
    const bool sameServer = now.server && before.server && now.server->sameServer(*before.server);
    // The account is written only if some part of it differs. The index signature is left out of
    // this comparison and handled on its own below.
    if (now.terminal != before.terminal || !sameServer || now.pass != before.pass || now.chkPass != before.chkPass
        || now.tipoAcceso != before.tipoAcceso || now.sendStatistics != before.sendStatistics
        || now.notShare != before.notShare || now.passStorage != before.passStorage) {
        qCDebug(lcSignInRun) << "the sign-in failed: the account signed in before is stored again";
        // a password kept for the run only stays out of the secret store
        Configuracion::configurarDatos(before.terminal, *before.server, before.pass, before.chkPass, before.tipoAcceso,
                                       before.sendStatistics, before.notShare, before.passStorage);
        // nor does the failed run's password stay there in its place
        if (before.passStorage == Configuracion::PassStorage::RunOnly
            && now.passStorage == Configuracion::PassStorage::SecretStore && now.chkPass)
            platform::SecretStore::instance().remove(Configuracion::passwordEntry());
    }
    // A run can change the signature alone. If the same account signs in again and is cancelled,
    // cancelRun() empties the signature, the comparison above finds no difference, and this line
    // brings the old value back.
    if (now.firmaServicio != before.firmaServicio)
        Configuracion::setFirmaServicio(before.firmaServicio);
}

bool SignInRunView::cambioServidor() const
{
    const std::optional<ServerRecord> stored = Configuracion::getServerSeleccionado();
    // With no stored server, or none selected, the answer is "changed", so the stored index
    // signature is not carried over to an account that cannot be compared.
    if (!stored)
        return true;
    return !m_selectedServer || !m_selectedServer->sameServer(*stored);
}

void SignInRunView::resetRunFlags()
{
    m_connectionError = false;
    m_validarIndiceVacio = false;
}

void SignInRunView::startRun(const QString &user, const QString &password, bool remember,
                             Configuracion::PassStorage storage)
{
    // A password check still pending from an earlier run is dropped, so that it does not start a
    // second sync.
    dropPassCheck();
    // These values compare the new account with the one held so far, so they must be worked out
    // before configurarDatos() receives the new one.
    const bool sameAccount = user == m_loginHelper->getTerminal() && !cambioServidor();
    const bool passKnown = m_loginHelper->isPassKnown();
    // False also when the earlier password is unknown; that case is settled by the verifier
    // further down.
    const bool otherPassword = passKnown && password != m_loginHelper->getPass();
    m_loginHelper->configurarDatos(user, *m_selectedServer, password, remember, Public::tipoAcceso, true, false,
                                   storage);
    if (!sameAccount || passKnown) {
        // The signature survives only for the same user, server and password. The same user on
        // another server, or with a new password, starts with an empty one.
        if (!sameAccount || otherPassword)
            Configuracion::setFirmaServicio(QString());
        startIndexSync();
        return;
    }
    // without a password known for the run the offline verifier tells
    // whether it is the one of the last sign-in
    m_passCheck = new QObject(this);
    PassManager::checkPass(user, m_selectedServer->label, password, m_passCheck, [this](PassManager::Check check) {
        finishPassCheck();
        // A missing entry is treated like a mismatch: the signature is cleared. The sync starts in
        // either case, since the server has the last word on the password.
        if (check != PassManager::Check::Match)
            Configuracion::setFirmaServicio(QString());
        startIndexSync();
    });
}

void SignInRunView::dropPassCheck() { delete m_passCheck; }

void SignInRunView::finishPassCheck()
{
    if (m_passCheck)
        m_passCheck->deleteLater();
    m_passCheck = nullptr;
}

void SignInRunView::openRunPopUp(DownloadProgressPopUp *popup, const QSize &size)
{
    popup->resize(size);
    popup->setCurrentState(m_state);
    popup->setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    popup->setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    popup->setTittle(QStringLiteral("Looking for Updates"));
    popup->setCantidadDescargadosPopUp(0);
    popup->setCantidadDescargasPopUp(0);
    popup->setPorcentajeDescargado(0);
    // Set before the popup opens, so the progress and close functions can already reach it.
    m_mPopUp = popup;
    EventListeners::listen(popup, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        downloadCancelRequestHandler();
    });
    popup->open(this, true);
    popup->centerOnOwner();
}

void SignInRunView::startIndexSync()
{
    // The pointer is overwritten, so an earlier helper must have been disposed by now.
    m_syncHelper = new IndexSyncHelper(this);
    // Kept apart from m_step because progress is followed through all the steps, while the step
    // connections change with each one.
    m_progress =
        connect(m_syncHelper, &IndexSyncHelper::downloadInfoUpdate, this, &SignInRunView::onUpdatePorcentajeDescarga);
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this, &SignInRunView::onDataBaseReady),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this, &SignInRunView::onDataBaseError)};
    // Started after the connections are made, so an answer given during the call is not lost.
    m_syncHelper->initDataBase();
}

void SignInRunView::dropStep()
{
    // All steps report through the same two signals. If the old pair stayed connected, the end of
    // the index update would also run onDataBaseReady() and start the update again.
    for (const QMetaObject::Connection &c : std::as_const(m_step))
        disconnect(c);
    m_step.clear();
}

void SignInRunView::onDataBaseReady(const SyncOperationResultEvent &)
{
    dropStep();
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this, &SignInRunView::onIndiceActualizadoOK),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this, &SignInRunView::onIndiceActualizadoERROR)};
    m_syncHelper->actualizarIndiceCatalogos(false);
}

// Ends the run both when the database cannot be prepared and when the index cannot be read. The
// popup closes and the earlier account is put back.
void SignInRunView::onDataBaseError()
{
    qCWarning(lcSignInRun) << "the local catalog index is not ready";
    dropStep();
    disposeSyncHelper();
    restoreStoredAccount();
    closePopUp();
}

void SignInRunView::onIndiceActualizadoOK(const SyncOperationResultEvent &event)
{
    dropStep();
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    // stored off the event thread; the run goes on meanwhile
    PassManager::addPass(runUser(), m_selectedServer->label, runPassword());
    selectIndex();
}

// Reached from two sides: after the server's update, and after an offline password match. The
// flags set on the offline path decide how the result is treated.
void SignInRunView::selectIndex()
{
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this, &SignInRunView::onIndiceCatalogosLoadOK),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this, &SignInRunView::onDataBaseError)};
    m_syncHelper->selectIndiceCatalogos();
}

void SignInRunView::onIndiceActualizadoERROR(const SyncOperationErrorEvent &event)
{
    dropStep();
    qCDebug(lcSignInRun) << "index update failed" << event.errorType;
    // The two account errors end the run with an alert, as the server did answer. Any other type
    // counts as a lost connection and leads to the offline check.
    if (event.errorType == SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR) {
        showRunAlert(RunAlert::InvalidCredentials);
        return;
    }
    if (event.errorType == SyncOperationErrorEvent::ERROR_SESSION_ERROR) {
        showRunAlert(RunAlert::SessionInUse);
        return;
    }
    // offline sign-in against the stored verifier
    m_validarIndiceVacio = true;
    m_connectionError = true;
    dropPassCheck();
    m_passCheck = new QObject(this);
    PassManager::checkPass(runUser(), m_selectedServer->label, runPassword(), m_passCheck,
                           [this](PassManager::Check check) {
                               finishPassCheck();
                               // Only a match goes on to the local index. No entry means this user
                               // has no verifier for this server, so there is nothing to check the
                               // password against.
                               switch (check) {
                               case PassManager::Check::NoEntry:
                                   showRunAlert(RunAlert::HistoryNotFound);
                                   break;
                               case PassManager::Check::Match:
                                   selectIndex();
                                   break;
                               case PassManager::Check::Mismatch:
                                   showRunAlert(RunAlert::InvalidCredentials);
                                   break;
                               }
                           });
}

void SignInRunView::onIndiceCatalogosLoadOK(const SyncOperationResultEvent &event)
{
    dropStep();
    disconnect(m_progress);
    // A result without a value is treated as an empty list.
    const QVariantList rows = event.result.value_or(QVariantList());
    // An empty list is an error offline only. After an online update it is accepted, and the home
    // view opens with no catalogs.
    if (rows.isEmpty() && m_validarIndiceVacio) {
        showRunAlert(RunAlert::OfflineEmpty);
        return;
    }
    disposeSyncHelper();
    // signed in: the account of this run stays stored
    m_storedBefore.reset();

    // the catalog list, replaced whole; the list deletes its old entries later
    QList<Catalog *> catalogs;
    for (const QVariant &row : rows) {
        // The application is the parent, not this view, because the catalogs must outlive it in
        // the shared list.
        auto *c = new Catalog(QCoreApplication::instance());
        c->loadCatalogInfo(row.toMap());
        catalogs.append(c);
    }
    Public::catalogsArr = catalogs;
    Public::sortCatalogArr();

    // Online, the home view follows at once. Offline, the same steps are left to the m_offlineWait
    // timer, so the message can be read first.
    if (!m_connectionError) {
        if (signedInNotice())
            return;
        closePopUp();
        goToIndex();
        return;
    }
    showRunAlert(RunAlert::OfflineLoading);
    m_offlineWait.start(offlineWait());
}

void SignInRunView::goToIndex()
{
    if (ViewNavigator *nav = navigator())
        nav->pushView(qorvanePlayerCatalogsHomeView::NAME, ViewNavigator::Transition::SlideRight);
}

void SignInRunView::onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event)
{
    // The popup may already be closed while downloads still report progress.
    if (!m_mPopUp)
        return;
    m_mPopUp->setCantidadDescargasVisible(true);
    m_mPopUp->setPorcentajeDescargado(event.porcentajeDescargado);
    m_mPopUp->setCantidadDescargasPopUp(event.cantidadDescargas);
    m_mPopUp->setCantidadDescargadosPopUp(event.cantidadDescargados);
    m_mPopUp->setTotalArchivosDescargados(event.totalArchivosDescargados);
    m_mPopUp->setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
}

void SignInRunView::cancelRun()
{
    // Without this, a password check that finishes after the cancel could start a sync or read the
    // index.
    dropPassCheck();
    if (m_mPopUp)
        EventListeners::unlisten(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    if (m_syncHelper) {
        // The listeners must go before the downloads are cancelled: an error raised by the
        // cancelling would otherwise be taken for a lost connection and start the offline sign-in.
        dropStep();
        disconnect(m_progress);
        m_syncHelper->cancelarDescargasPendientes();
    }
    // Cleared before the restore, which puts the earlier signature back when an account was kept;
    // otherwise it stays empty.
    Configuracion::setFirmaServicio(QString());
    disposeSyncHelper();
    restoreStoredAccount();
}

void SignInRunView::disposeSyncHelper()
{
    dropPassCheck();
    if (!m_syncHelper)
        return;
    dropStep();
    disconnect(m_progress);
    IndexSyncHelper *helper = m_syncHelper;
    // Cleared before dispose(), so a nested call finds no helper and returns.
    m_syncHelper = nullptr;
    helper->dispose();
    // The step handlers call this while the helper is still emitting its signal, so deleting it at
    // once would destroy the sender under its own call.
    helper->deleteLater();
}

void SignInRunView::closePopUp()
{
    if (!m_mPopUp)
        return;
    DownloadProgressPopUp *popup = m_mPopUp;
    // Cleared first, so whatever runs during the closing sees no popup and progress is no longer
    // sent to it.
    m_mPopUp = nullptr;
    EventListeners::unlisten(popup, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    // The base class does not add this listener, but a derived view may have; removing both here
    // lets one function close either kind of popup.
    EventListeners::unlisten(popup, DownloadEvent::DOWNLOAD_RETRY_REQUEST, this);
    popup->close();
}

void SignInRunView::followStageOrientation()
{
    platform::Stage *stage = platform::Stage::instance();
    if (!stage)
        return;
    // The small layout is locked to portrait, so it has no rotation to follow. Larger ones may
    // rotate, and their popup is centred again.
    if (Public::currentSize.get() != Public::SMALL.get()) {
        m_lastOrientation = stage->orientation();
        // Activation can happen more than once, and without this each one would add another
        // connection to the same slot.
        disconnect(m_orientation);
        m_orientation = connect(stage, &platform::Stage::resized, this, &SignInRunView::onStageResized);
    } else {
        stage->setOrientationLock(platform::Stage::ORIENTATION_PORTRAIT);
    }
}

void SignInRunView::deactivate()
{
    disconnect(m_orientation);
    // The lock belongs to the stage and not to the view, so it has to be released for the views
    // that come next.
    if (platform::Stage *stage = platform::Stage::instance())
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
}

void SignInRunView::onStageResized()
{
    platform::Stage *stage = platform::Stage::instance();
    // Resizes that keep the orientation are ignored here; when the view's own size changes,
    // resizeEvent() centres the popup.
    if (!stage || stage->orientation() == m_lastOrientation)
        return;
    m_lastOrientation = stage->orientation();
    centerPopUps(stage->stageSize());
}

void SignInRunView::resizeEvent(QResizeEvent *event)
{
    NavigatorView::resizeEvent(event);
    // the window's popup layer centres them before the view has its new size
    if (m_mPopUp)
        m_mPopUp->centerOnOwner();
}

void SignInRunView::centerPopUps(const QSizeF &size)
{
    // Centres on the stage size passed in, which does not depend on the view having been laid out
    // for the new orientation yet.
    if (m_mPopUp)
        Public::centerPopup(m_mPopUp, size.width(), size.height());
}
