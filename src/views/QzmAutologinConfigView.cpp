#include "views/QzmAutologinConfigView.h"

#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "com/config/PassManager.h"
#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/descargas/events/DownloadEvent.h"
#include "com/initializer/ITheme.h"
#include "components/BitmapImage.h"
#include "components/DownloadCatalogPopupForAutoLogin.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "util/UpdatesTimerHelper.h"
#include "views/qorvanePlayerCatalogsHomeView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAutologinView, "views.QzmAutologinConfigView")

namespace {
int s_offlineWait = 3000;
const QString kProductFolder = QStringLiteral("Qorvane");
} // namespace

void QzmAutologinConfigView::setOfflineWaitForTests(int ms) { s_offlineWait = ms; }

QzmAutologinConfigView::QzmAutologinConfigView(QWidget *parent) : NavigatorView(parent)
{
    m_offlineWait.setSingleShot(true);
    connect(&m_offlineWait, &QTimer::timeout, this, [this] {
        closePopUp();
        goToIndex();
    });
    m_state = Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();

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
    m_error->setStyleSheet(QStringLiteral("color: #c00000;"));
    QFont f;
    f.setPixelSize(m_state == Public::SMALL.get() ? 20 : 18);
    m_error->setFont(f);
    outer->addStretch(1);
    outer->addWidget(m_logoLoginContainer, 0, Qt::AlignHCenter);
    outer->addWidget(m_error);
    outer->addStretch(2);
}

QzmAutologinConfigView::~QzmAutologinConfigView()
{
    // a run still going ends with the view
    if (m_syncHelper) {
        dropStep();
        disconnect(m_progress);
        m_syncHelper->cancelarDescargasPendientes();
        m_syncHelper->dispose();
    }
}

QWidget *QzmAutologinConfigView::createNavigationContent(QWidget *parent) const
{
    const ITheme *theme = Public::getTheme();
    if (!theme || theme->getTitleLogo().isEmpty())
        return nullptr;
    auto *logo = new BitmapImage(parent);
    logo->setSmooth(true);
    logo->setSource(theme->getTitleLogo());
    logo->applyAttributes(ITheme::titleLogoAttributesFor(theme->getTitleLogoAttributes(), Public::currentSize));
    return logo;
}

void QzmAutologinConfigView::resizeEvent(QResizeEvent *event)
{
    NavigatorView::resizeEvent(event);
    // the popup opens with the view, before the window has its size
    if (m_mPopUp)
        m_mPopUp->centerOnOwner();
}

void QzmAutologinConfigView::activate()
{
    if (!m_created) {
        m_created = true;
        creationComplete();
    }
    // a theme that keeps its action bar still loses it here, without animation
    if (ViewNavigator *nav = navigator()) {
        const ITheme *theme = Public::getTheme();
        nav->setActionBarVisible(false, theme && theme->hideActionBar());
    }
    platform::Stage *stage = platform::Stage::instance();
    if (!stage)
        return;
    if (Public::currentSize.get() != Public::SMALL.get()) {
        m_lastOrientation = stage->orientation();
        disconnect(m_orientation);
        m_orientation = connect(stage, &platform::Stage::resized, this, &QzmAutologinConfigView::onStageResized);
    } else {
        stage->setOrientationLock(platform::Stage::ORIENTATION_PORTRAIT);
    }
}

void QzmAutologinConfigView::deactivate()
{
    disconnect(m_orientation);
    if (platform::Stage *stage = platform::Stage::instance())
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
}

void QzmAutologinConfigView::onStageResized()
{
    platform::Stage *stage = platform::Stage::instance();
    if (!stage || stage->orientation() == m_lastOrientation)
        return;
    m_lastOrientation = stage->orientation();
    const QSizeF size = stage->stageSize();
    if (m_mPopUp)
        Public::centerPopup(m_mPopUp, size.width(), size.height());
}

void QzmAutologinConfigView::creationComplete()
{
    UpdatesTimerHelper::disposeChecker();
    if (Public::DEVICE_OS.get() != Public::OS_DESKTOP.get())
        if (platform::Stage *stage = platform::Stage::instance())
            stage->setFullScreen(true);
    m_loginHelper = new LoginHelper(this);
    const QString folder = QDir(platform::Folders::instance().documents()).filePath(kProductFolder);
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qCWarning(lcAutologinView) << "product folder cannot be created" << folder;
        m_error->setText(QStringLiteral("Memory Error. Reboot!"));
        return;
    }
    // either answer starts a run at once
    connect(m_loginHelper, &LoginHelper::answered, this, [this](const QString &) {
        disconnect(m_loginHelper, &LoginHelper::answered, this, nullptr);
        configurarDatos();
    });
    m_loginHelper->cargar(folder, Public::preloadInitialUser);
}

bool QzmAutologinConfigView::cambioServidor() const
{
    const std::optional<ServerRecord> stored = Configuracion::getServerSeleccionado();
    if (!stored)
        return true;
    return !m_selectedServer || !m_selectedServer->sameServer(*stored);
}

void QzmAutologinConfigView::configurarDatos()
{
    // 1.
    m_connectionError = false;
    m_validarIndiceVacio = false;
    // 2.
    m_username = Public::autologinUser;
    m_password = Public::autologinPassword;
    m_selectedServer = m_loginHelper->getServerEspecifico(Public::selectedStaticServer);
    // 3. nothing is stored, shown or sent without an account
    if (m_username.isEmpty() || m_password.isEmpty()) {
        qCWarning(lcAutologinView).noquote() << MISSING_ACCOUNT;
        m_error->setText(MISSING_ACCOUNT);
        return;
    }
    // a run needs a server: without one nothing is stored and no request goes out
    if (!m_selectedServer) {
        qCWarning(lcAutologinView) << "no server labelled" << Public::selectedStaticServer;
        openPopUp();
        mostrarMensajeErrorDescarga(
            QStringLiteral("Server not found!\n\nNo server is labelled \"%1\".").arg(Public::selectedStaticServer),
            false, false);
        return;
    }
    // 4. another account, password or server downloads the index again
    const bool otherPassword = m_loginHelper->isPassKnown()
        ? m_password != m_loginHelper->getPass()
        : !PassManager::checkPass(m_username, m_selectedServer->label, m_password);
    if (m_username != m_loginHelper->getTerminal() || otherPassword || cambioServidor())
        Configuracion::setFirmaServicio(QString());
    // 5.
    openPopUp();
    // 6.
    m_loginHelper->configurarDatos(m_username, *m_selectedServer, m_password, true, Public::tipoAcceso, true, false);
    // 7.
    m_syncHelper = new IndexSyncHelper(this);
    m_progress = connect(m_syncHelper, &IndexSyncHelper::downloadInfoUpdate, this,
                         &QzmAutologinConfigView::onUpdatePorcentajeDescarga);
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this,
                      &QzmAutologinConfigView::onDataBaseReady),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this,
                      &QzmAutologinConfigView::onDataBaseError)};
    m_syncHelper->initDataBase();
}

void QzmAutologinConfigView::openPopUp()
{
    auto *popup = new DownloadCatalogPopupForAutoLogin(this);
    popup->resize(qRound(434 * Public::scaleH), qRound(247 * Public::scaleV));
    popup->setCurrentState(m_state);
    popup->setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    popup->setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    popup->setTittle(QStringLiteral("Looking for Updates"));
    popup->setCantidadDescargadosPopUp(0);
    popup->setCantidadDescargasPopUp(0);
    popup->setPorcentajeDescargado(0);
    m_mPopUp = popup;
    EventListeners::listen(popup, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        downloadCancelRequestHandler();
    });
    EventListeners::listen(popup, DownloadEvent::DOWNLOAD_RETRY_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        downloadRetryRequestHandler();
    });
    popup->open(this, true);
    popup->centerOnOwner();
}

void QzmAutologinConfigView::dropStep()
{
    for (const QMetaObject::Connection &c : std::as_const(m_step))
        disconnect(c);
    m_step.clear();
}

void QzmAutologinConfigView::onDataBaseReady()
{
    dropStep();
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this,
                      &QzmAutologinConfigView::onIndiceActualizadoOK),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this,
                      &QzmAutologinConfigView::onIndiceActualizadoERROR)};
    m_syncHelper->actualizarIndiceCatalogos(false);
}

void QzmAutologinConfigView::onDataBaseError()
{
    qCWarning(lcAutologinView) << "the local catalog index is not ready";
    dropStep();
    disposeSyncHelper();
    closePopUp();
}

void QzmAutologinConfigView::onIndiceActualizadoOK(const SyncOperationResultEvent &event)
{
    dropStep();
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    PassManager::addPass(m_username, m_selectedServer->label, m_password);
    selectIndex();
}

void QzmAutologinConfigView::selectIndex()
{
    m_step = {connect(m_syncHelper, &IndexSyncHelper::operationComplete, this,
                      &QzmAutologinConfigView::onIndiceCatalogosLoadOK),
              connect(m_syncHelper, &IndexSyncHelper::operationError, this, &QzmAutologinConfigView::onDataBaseError)};
    m_syncHelper->selectIndiceCatalogos();
}

void QzmAutologinConfigView::onIndiceActualizadoERROR(const SyncOperationErrorEvent &event)
{
    dropStep();
    qCDebug(lcAutologinView) << "index update failed" << event.errorType;
    if (event.errorType == SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR) {
        mostrarMensajeErrorDescarga(QStringLiteral("Invalid Credentials!"));
        return;
    }
    if (event.errorType == SyncOperationErrorEvent::ERROR_SESSION_ERROR) {
        mostrarMensajeErrorDescarga(QStringLiteral("The account is being used in another device!"));
        return;
    }
    // offline sign-in against the stored verifier
    m_validarIndiceVacio = true;
    m_connectionError = true;
    const QString label = m_selectedServer->label;
    if (!PassManager::hasPass(m_username, label)) {
        mostrarMensajeErrorDescarga(QStringLiteral("Connection Error. Catalogs History Not Found."));
        return;
    }
    if (PassManager::checkPass(m_username, label, m_password)) {
        selectIndex();
        return;
    }
    mostrarMensajeErrorDescarga(QStringLiteral("Invalid Credentials!"));
}

void QzmAutologinConfigView::onIndiceCatalogosLoadOK(const SyncOperationResultEvent &event)
{
    dropStep();
    disconnect(m_progress);
    const QVariantList rows = event.result.value_or(QVariantList());
    if (rows.isEmpty() && m_validarIndiceVacio) {
        mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nCatalogs History Not Found!"));
        return;
    }
    disposeSyncHelper();

    QList<Catalog *> catalogs;
    for (const QVariant &row : rows) {
        auto *c = new Catalog(QCoreApplication::instance());
        c->loadCatalogInfo(row.toMap());
        catalogs.append(c);
    }
    Public::catalogsArr = catalogs;
    Public::sortCatalogArr();

    if (!m_connectionError) {
        closePopUp();
        goToIndex();
        return;
    }
    mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"), false, false);
    m_offlineWait.start(s_offlineWait);
}

void QzmAutologinConfigView::goToIndex()
{
    if (ViewNavigator *nav = navigator())
        nav->pushView(qorvanePlayerCatalogsHomeView::NAME, ViewNavigator::Transition::SlideRight);
}

void QzmAutologinConfigView::onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event)
{
    if (!m_mPopUp)
        return;
    m_mPopUp->setCantidadDescargasVisible(true);
    m_mPopUp->setPorcentajeDescargado(event.porcentajeDescargado);
    m_mPopUp->setCantidadDescargasPopUp(event.cantidadDescargas);
    m_mPopUp->setCantidadDescargadosPopUp(event.cantidadDescargados);
    m_mPopUp->setTotalArchivosDescargados(event.totalArchivosDescargados);
    m_mPopUp->setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
}

void QzmAutologinConfigView::mostrarMensajeErrorDescarga(const QString &text, bool retryVisible, bool cancelVisible)
{
    if (m_mPopUp)
        m_mPopUp->setAlertMode(text, retryVisible, cancelVisible);
}

void QzmAutologinConfigView::downloadCancelRequestHandler()
{
    if (m_mPopUp)
        EventListeners::unlisten(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    if (m_syncHelper) {
        dropStep();
        disconnect(m_progress);
        m_syncHelper->cancelarDescargasPendientes();
    }
    Configuracion::setFirmaServicio(QString());
    disposeSyncHelper();
    m_offlineWait.stop();
    mostrarMensajeErrorDescarga(QStringLiteral("Download canceled by user"));
}

void QzmAutologinConfigView::downloadRetryRequestHandler()
{
    if (m_mPopUp)
        EventListeners::unlisten(m_mPopUp, DownloadEvent::DOWNLOAD_RETRY_REQUEST, this);
    closePopUp();
    disposeSyncHelper();
    m_offlineWait.stop();
    configurarDatos();
}

void QzmAutologinConfigView::disposeSyncHelper()
{
    if (!m_syncHelper)
        return;
    dropStep();
    disconnect(m_progress);
    IndexSyncHelper *helper = m_syncHelper;
    m_syncHelper = nullptr;
    helper->dispose();
    helper->deleteLater();
}

void QzmAutologinConfigView::closePopUp()
{
    if (!m_mPopUp)
        return;
    DownloadCatalogPopupForAutoLogin *popup = m_mPopUp;
    m_mPopUp = nullptr;
    EventListeners::unlisten(popup, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    EventListeners::unlisten(popup, DownloadEvent::DOWNLOAD_RETRY_REQUEST, this);
    popup->close();
}
