#include "views/qorvanePlayerCatalogsHomeView.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/SettingsCallout.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/core/CatalogCheckerHelper.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/initializer/ITheme.h"
#include "com/nativeutils/NativeUtilsInterface.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "com/util/SafePath.h"
#include "components/AboutPopUp.h"
#include "components/BitmapImage.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/FacebookSessionPopUp.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/DeviceFacts.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "util/ExecuteDelay.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogLauncher.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcHomeView, "views.qorvanePlayerCatalogsHomeView")

namespace {
std::function<void()> &quitHook()
{
    static std::function<void()> hook;
    return hook;
}


QToolButton *barButton(const QString &name, const QString &icon, QSize iconSize, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(QIcon(icon));
    b->setIconSize(iconSize);
    // the theme's dark icons on a light face, readable on the dark bar
    b->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255, 255, 255, 0.88); border-radius: 6px; padding: 3px; }"
                                    "QToolButton:pressed { background: white; }"));
    return b;
}

// room for a card's cover, a short title and its controls
constexpr int kMinimumWidth = 600;

void glowOn(QWidget *w, bool on)
{
    if (!w)
        return;
    if (!on) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto *glow = new QGraphicsDropShadowEffect(w);
    glow->setColor(QColor(255, 255, 255, 220));
    glow->setBlurRadius(16);
    glow->setOffset(0, 0);
    w->setGraphicsEffect(glow);
}
} // namespace

void qorvanePlayerCatalogsHomeView::setQuitForTests(std::function<void()> quit) { quitHook() = std::move(quit); }

qorvanePlayerCatalogsHomeView::qorvanePlayerCatalogsHomeView(QWidget *parent) : NavigatorView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_state = Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    m_launcher = new CatalogLauncher(this, m_state);
    m_launcher->fadeDuration = 250;
    m_launcher->fadesActionBar = true;
    connect(m_launcher, &CatalogLauncher::pushing, this, [this] {
        if (m_fullScreen)
            if (platform::Stage *stage = platform::Stage::instance())
                stage->setFullScreen(true);
    });
    connect(m_launcher, &CatalogLauncher::pushed, this, [this] { m_launching = false; });
    connect(m_launcher, &CatalogLauncher::failed, this, [this] {
        m_launching = false;
        showAlert(QStringLiteral("The catalog could not be opened."));
    });

    m_glowAnimateUpdates = new QVariantAnimation(this);
    m_glowAnimateUpdates->setStartValue(0.0);
    m_glowAnimateUpdates->setKeyValueAt(0.5, 1.0);
    m_glowAnimateUpdates->setEndValue(0.0);
    m_glowAnimateUpdates->setDuration(1400);
    m_glowAnimateUpdates->setLoopCount(-1);
    connect(m_glowAnimateUpdates, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setGlowUpdatesAlpha(v.toDouble()); });
    m_glowAnimateUpdatesOFF = new QVariantAnimation(this);
    m_glowAnimateUpdatesOFF->setEndValue(0.0);
    m_glowAnimateUpdatesOFF->setDuration(400);
    connect(m_glowAnimateUpdatesOFF, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setGlowUpdatesAlpha(v.toDouble()); });

    build();
}

qorvanePlayerCatalogsHomeView::~qorvanePlayerCatalogsHomeView()
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    disconnect(m_stageLink);
    // task objects still running end with the view
    for (TaskObject *t : {static_cast<TaskObject *>(m_checkerHelper.data()), static_cast<TaskObject *>(m_syncHelper.data()),
                          static_cast<TaskObject *>(m_indexHelper.data())}) {
        if (t) {
            t->cancelarDescargasPendientes();
            t->dispose();
        }
    }
    // the callout may sit in the window, outside the view
    delete m_settingsCallout;
    if (m_facePopUp)
        m_facePopUp->detachWebView();
}

void qorvanePlayerCatalogsHomeView::build()
{
    m_skin = new ViewBackGroundStyle(this);
    auto *column = new QVBoxLayout(m_skin->contentGroup());
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new CatalogRendererList(m_skin->contentGroup());
    m_list->setObjectName(QStringLiteral("list"));
    column->addWidget(m_list);

    m_settingsCallout = new SettingsCallout(this);
    m_settingsCallout->setCurrentState(m_state);
}

QList<CatalogItemRenderer *> qorvanePlayerCatalogsHomeView::renderers() const { return m_list->renderers(); }

QWidget *qorvanePlayerCatalogsHomeView::createNavigationContent(QWidget *parent) const
{
    auto *self = const_cast<qorvanePlayerCatalogsHomeView *>(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("homeNavigation"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const ITheme *theme = Public::getTheme();
    const bool small = m_state == Public::SMALL.get();
    m_botonSalir = barButton(QStringLiteral("botonSalir"), theme ? theme->getLogoutIcon() : QString(),
                             small ? QSize(60, 50) : QSize(36, 25), box);
    m_botonSalir->setToolTip(tr("Back to the start"));
    m_botonSalir->installEventFilter(self);
    connect(m_botonSalir, &QToolButton::clicked, self, &qorvanePlayerCatalogsHomeView::irAHome);
    // the auto-login mode keeps the button's place but hides it and ignores it
    const bool autologin = Public::tipoAcceso == Constants::STARTMODE_AUTOLOGIN;
    auto *opacity = new QGraphicsOpacityEffect(m_botonSalir);
    opacity->setOpacity(autologin ? 0 : 1);
    if (autologin) {
        m_botonSalir->setGraphicsEffect(opacity);
        m_botonSalir->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_botonSalir->setFocusPolicy(Qt::NoFocus);
    } else {
        delete opacity;
    }
    row->addWidget(m_botonSalir);
    m_titleLogoContainer = new QWidget(box);
    m_titleLogoContainer->setObjectName(QStringLiteral("titleLogoContainer"));
    auto *logoRow = new QHBoxLayout(m_titleLogoContainer);
    logoRow->setContentsMargins(8, 0, 0, 0);
    row->addWidget(m_titleLogoContainer);
    self->setThemeResources();
    return box;
}

QWidget *qorvanePlayerCatalogsHomeView::createActionContent(QWidget *parent) const
{
    auto *self = const_cast<qorvanePlayerCatalogsHomeView *>(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("homeActions"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const ITheme *theme = Public::getTheme();
    const QSize icon = m_state == Public::SMALL.get() ? QSize(50, 50) : QSize(25, 25);
    m_botonActualizaciones =
        barButton(QStringLiteral("botonActualizaciones"), theme ? theme->getRefreshIcon() : QString(), icon, box);
    m_botonActualizaciones->setToolTip(tr("Look for updates"));
    m_botonSettings = barButton(QStringLiteral("botonSettings"), theme ? theme->getSettingsIcon() : QString(), icon, box);
    m_botonSettings->setToolTip(tr("Settings"));
    m_botonActualizaciones->installEventFilter(self);
    m_botonSettings->installEventFilter(self);
    connect(m_botonActualizaciones, &QToolButton::clicked, self, &qorvanePlayerCatalogsHomeView::searchUpdates);
    connect(m_botonSettings, &QToolButton::clicked, self, &qorvanePlayerCatalogsHomeView::openSettingsCallout);
    // the glow that signals a newer index keeps its strength across new bars
    m_glowUpdates = new QGraphicsDropShadowEffect(m_botonActualizaciones);
    m_glowUpdates->setOffset(0, 0);
    m_glowUpdates->setBlurRadius(30);
    m_botonActualizaciones->setGraphicsEffect(m_glowUpdates);
    self->setGlowUpdatesAlpha(m_glowUpdatesAlpha);
    row->addWidget(m_botonActualizaciones);
    row->addWidget(m_botonSettings);
    return box;
}

void qorvanePlayerCatalogsHomeView::setThemeResources()
{
    const ITheme *theme = Public::getTheme();
    if (!theme || !m_titleLogoContainer || theme->getTitleLogo().isEmpty())
        return;
    auto *logo = new BitmapImage(m_titleLogoContainer);
    logo->setObjectName(QStringLiteral("titleLogo"));
    logo->setSmooth(true);
    logo->setSource(theme->getTitleLogo());
    logo->applyAttributes(ITheme::titleLogoAttributesFor(theme->getTitleLogoAttributes(), Public::currentSize));
    m_titleLogoContainer->layout()->addWidget(logo);
}

void qorvanePlayerCatalogsHomeView::setGlowUpdatesAlpha(double alpha)
{
    m_glowUpdatesAlpha = qBound(0.0, alpha, 1.0);
    if (m_glowUpdates) {
        m_glowUpdates->setColor(QColor(255, 170, 0, qRound(255 * m_glowUpdatesAlpha)));
        m_glowUpdates->setEnabled(m_glowUpdatesAlpha > 0);
    }
    // the glow alone hardly shows around the light face: the face and its
    // rim take the glow's colour too, in steps
    const int step = qRound(m_glowUpdatesAlpha * 16);
    if (m_botonActualizaciones && m_botonActualizaciones->property("glowStep").toInt() != step) {
        m_botonActualizaciones->setProperty("glowStep", step);
        const double a = step / 16.0;
        // white towards orange (255, 176, 0)
        const QColor face(255, qRound(255 - a * 79), qRound(255 - a * 255));
        m_botonActualizaciones->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(%1, %2, %3, 0.9); border: 2px solid rgba(255, 140, 0, %4);"
                           " border-radius: 6px; padding: 1px; }"
                           "QToolButton:pressed { background: white; }")
                .arg(face.red())
                .arg(face.green())
                .arg(face.blue())
                .arg(qRound(255 * a)));
    }
}

bool qorvanePlayerCatalogsHomeView::isUpdatePulsePlaying() const
{
    return m_glowAnimateUpdates->state() == QAbstractAnimation::Running;
}

QSize qorvanePlayerCatalogsHomeView::minimumSizeHint() const
{
    // the list does not scroll sideways: it is as wide as its widest card needs
    int cards = 0;
    for (CatalogItemRenderer *r : renderers())
        cards = qMax(cards, r->minimumSizeHint().width());
    const int scrollBar = m_list->verticalScrollBar()->sizeHint().width();
    return QSize(qMax(kMinimumWidth, cards + scrollBar + 2 * m_list->frameWidth()), ZovCatalog::rowHeight())
        .expandedTo(NavigatorView::minimumSizeHint());
}

QList<ViewMenuItem> qorvanePlayerCatalogsHomeView::viewMenuItems() const
{
    auto *self = const_cast<qorvanePlayerCatalogsHomeView *>(this);
    return {{QStringLiteral("Sync"), [self] { self->menuItemClick(QStringLiteral("Sync")); }},
            {QStringLiteral("Salir"), [self] { self->menuItemClick(QStringLiteral("Salir")); }}};
}

// --- creation, activation ---

void qorvanePlayerCatalogsHomeView::cComplete()
{
    platform::Stage *stage = platform::Stage::instance();
    if (stage)
        stage->reclaimMemory(platform::Stage::RECLAIM_FULL);
    Public::everLogued = true;
    if (ViewNavigator *nav = navigator()) {
        // an older home view under a new sign-in goes, with its timers and listeners
        for (auto *old : nav->findChildren<qorvanePlayerCatalogsHomeView *>())
            if (old != this)
                nav->removeView(old);
    }
    const QString orientation = stage ? stage->orientation() : QString();
    if (Public::DEVICE_OS.get() == Public::OS_ANDROID.get()) {
        // a device sizes its pages by the screen, in pixels at the application's density
        const QSize screen = platform::DeviceFacts::instance().screenResolution();
        Public::initValues(screen.width() * Public::DPI_RATIO, screen.height() * Public::DPI_RATIO, orientation);
    } else {
        const QSizeF size = stage ? stage->stageSize() : QSizeF(width(), height());
        Public::initValues(size.width(), size.height(), orientation);
    }

    EventListeners::listen(m_list, Constants::CATALOG_PLAY_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        auto *card = qobject_cast<ZovCatalog *>(e.target());
        if (card)
            playCatalogHandler(card->catalog());
    });
    EventListeners::listen(m_list, Constants::CATALOG_SYNC_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (auto *card = qobject_cast<ZovCatalog *>(e.target()))
            sincronizeCatalogRquestHandler(card->catalog());
    });
    EventListeners::listen(m_list, Constants::CATALOG_DELETE_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (auto *card = qobject_cast<ZovCatalog *>(e.target()))
            deleteCatalogRquestHandler(card->catalog());
    });
    EventListeners::listen(m_list, Constants::CATALOG_FULLSCREEN_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        m_fullScreen = true;
    });
    connect(m_settingsCallout, &SettingsCallout::entryClicked, this, &qorvanePlayerCatalogsHomeView::onCalloutEntry);
    connect(m_settingsCallout, &SettingsCallout::mouseDownOutside, this,
            &qorvanePlayerCatalogsHomeView::closeSettingsCallout);
    StaticEventDispatcher::addEventListener(UpdatesTimerEvent::UPDATES_TIMER_EVENT, this, [this](BubblingEvent &e) {
        onUpdatesTimerEvent(e.payload().toString());
    });
    // a card for each row in view, following the entries of the catalog list
    m_list->setRowHeight(ZovCatalog::rowHeight());
    m_list->setModel(&Public::catalogsArr);
    // the window's minimum follows the cards
    CatalogList *entries = &Public::catalogsArr;
    connect(entries, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
    updateGeometry();
}

void qorvanePlayerCatalogsHomeView::activate()
{
    if (!m_created) {
        m_created = true;
        cComplete();
    }
    m_fullScreen = false;
    if (ViewNavigator *nav = navigator())
        nav->setActionBarVisible(true, false);
    if (platform::Stage *stage = platform::Stage::instance()) {
        disconnect(m_stageLink);
        // popups are centred again once the stage has turned
        m_stageLink = connect(stage, &platform::Stage::orientationChanged, this,
                              &qorvanePlayerCatalogsHomeView::onStageResized);
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
    }
    m_launcher->fadeIn();
    // covers that point nowhere take the default cover of their orientation
    const QString uploads =
        QUrl::fromLocalFile(QDir(Configuracion::getPathAbsoluto()).filePath(QStringLiteral("uploads"))).toString();
    for (Catalog *c : Public::catalogsArr.get()) {
        if (!c)
            continue;
        const QString p = c->pathContent();
        if (p.isEmpty() || p == uploads || p == uploads + QLatin1Char('/'))
            c->setPathContent(c->orientation() == QLatin1String("H") ? Catalog::DEFAULT_COVER_H
                                                                       : Catalog::DEFAULT_COVER_V);
    }
    // the checker runs while a user is signed in; nothing when it runs already
    UpdatesTimerHelper::initChecker(int(Public::updatesCheckTime));
    setFocus(Qt::OtherFocusReason);
}

void qorvanePlayerCatalogsHomeView::deactivate()
{
    disconnect(m_stageLink);
    closeSettingsCallout();
}

void qorvanePlayerCatalogsHomeView::onStageResized()
{
    // on the next frame, once the view has its new shape
    QTimer::singleShot(0, this, &qorvanePlayerCatalogsHomeView::centerPopUps);
}

void qorvanePlayerCatalogsHomeView::centerPopUps()
{
    for (PopUpContainer *p : {static_cast<PopUpContainer *>(m_mPopUp.data()), static_cast<PopUpContainer *>(m_uPopUp.data()),
                              static_cast<PopUpContainer *>(m_aboutPopUp.data()),
                              static_cast<PopUpContainer *>(m_facePopUp.data())})
        if (p)
            p->centerOnOwner();
}

QSize qorvanePlayerCatalogsHomeView::popUpSize(int w, int h) const
{
    if (m_state == Public::SMALL.get())
        return {w, h};
    return {qRound(w * Public::scaleH), qRound(h * Public::scaleV)};
}

DownloadCatalogPopUp *qorvanePlayerCatalogsHomeView::newProgressPopUp(const QString &tittle, bool withButton)
{
    auto *popup = new DownloadCatalogPopUp(this);
    popup->resize(popUpSize(434, 247));
    popup->setCurrentState(m_state);
    popup->setTittle(tittle);
    popup->setCantidadDescargadosPopUp(0);
    popup->setCantidadDescargasPopUp(0);
    popup->setPorcentajeDescargado(0);
    popup->setBotonCancelarVisible(withButton);
    return popup;
}

// --- card requests ---

void qorvanePlayerCatalogsHomeView::playCatalogHandler(Catalog *catalog)
{
    if (m_launching || !catalog)
        return;
    m_launching = true;
    m_selectedCatalog = catalog;
    if (!catalog->sincronizado()) {
        m_launching = false;
        return;
    }
    m_checkDone = false;
    Public::catalogCurrent = QPointer<Catalog>(catalog);
    m_mPopUp = newProgressPopUp(QStringLiteral("Checking Catalog"), true);
    EventListeners::listen(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        cancelOpenCatalog();
    });
    m_mPopUp->open(this, true);
    m_mPopUp->centerOnOwner();
    m_checkerHelper = new CatalogCheckerHelper(this);
    m_taskLinks = {connect(m_checkerHelper, &TaskObject::operationComplete, this,
                           &qorvanePlayerCatalogsHomeView::onCheckUndownloadedFilesOk),
                   connect(m_checkerHelper, &TaskObject::operationError, this,
                           &qorvanePlayerCatalogsHomeView::onCheckUndownloadedFilesError),
                   connect(m_checkerHelper, &TaskObject::downloadInfoUpdate, this,
                           &qorvanePlayerCatalogsHomeView::onUpdatePorcentajeDescarga)};
    m_checkerHelper->getCatalogUndownloadedFiles(catalog->idScheduler());
}

void qorvanePlayerCatalogsHomeView::onCheckUndownloadedFilesOk(const SyncOperationResultEvent &event)
{
    disposeChecker();
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    m_checkDone = true;
    if (m_mPopUp)
        m_mPopUp->setMessage(QStringLiteral("Launching Content"));
    auto *delay = new ExecuteDelay(this);
    delay->executeDelay([this, delay] {
        delay->deleteLater();
        fadeOutView();
    }, launchDelay);
}

void qorvanePlayerCatalogsHomeView::onCheckUndownloadedFilesError(const SyncOperationErrorEvent &event)
{
    qCDebug(lcHomeView) << "open check failed" << event.errorType;
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (m_mPopUp)
        m_mPopUp->setAlertMode(QStringLiteral("Error Checking Catalog!"));
}

void qorvanePlayerCatalogsHomeView::cancelOpenCatalog()
{
    if (m_checkDone)
        return; // "Launching Content": the launch goes on
    m_launching = false;
    if (m_checkerHelper)
        m_checkerHelper->cancelarDescargasPendientes();
    if (m_mPopUp)
        EventListeners::unlisten(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    disposeChecker();
    closePopUp();
}

void qorvanePlayerCatalogsHomeView::sincronizeCatalogRquestHandler(Catalog *catalog)
{
    if (!catalog || m_syncHelper || m_mPopUp || m_launching)
        return; // one task at a time
    m_selectedCatalog = catalog;
    m_mPopUp = newProgressPopUp(QStringLiteral("Downloading Content"), true);
    EventListeners::listen(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        downloadCancelRequestHandler();
    });
    m_mPopUp->open(this, true);
    m_mPopUp->centerOnOwner();
    m_syncHelper = new CatalogSyncHelper(this);
    m_taskLinks = {connect(m_syncHelper, &TaskObject::operationComplete, this,
                           &qorvanePlayerCatalogsHomeView::onCatalogoActualizadoOK),
                   connect(m_syncHelper, &TaskObject::operationError, this,
                           &qorvanePlayerCatalogsHomeView::onCatalogoActualizadoERROR),
                   connect(m_syncHelper, &TaskObject::downloadInfoUpdate, this,
                           &qorvanePlayerCatalogsHomeView::onUpdatePorcentajeDescarga),
                   connect(m_syncHelper, &TaskObject::fileDownloadComplete, this, [](const FileDownloaderEvent &e) {
                       if (e.fileName.isEmpty() || Public::DEVICE_OS.get() != Public::OS_IOS.get())
                           return;
                       const QString file = SafePath::resolve(Configuracion::getPathDescargas(), e.fileName);
                       if (!file.isEmpty())
                           Public::setFileToNoBackupByFileURL(QDir::toNativeSeparators(file));
                   })};
    m_syncHelper->descargarActualizarCatalogo(catalog->idScheduler(), catalog->idCatalogo());
}

void qorvanePlayerCatalogsHomeView::onCatalogoActualizadoOK(const SyncOperationResultEvent &event)
{
    const QString idScheduler = m_selectedCatalog ? m_selectedCatalog->idScheduler() : QString();
    Public::actualizarCatalogoSincronizado(idScheduler);
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    disposeSyncHelper();
    closePopUp();
}

void qorvanePlayerCatalogsHomeView::onCatalogoActualizadoERROR(const SyncOperationErrorEvent &event)
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (mostrarMensajeErrorDescarga(m_mPopUp, event.errorType))
        m_forceBackHome = true;
}

void qorvanePlayerCatalogsHomeView::downloadCancelRequestHandler()
{
    if (m_mPopUp)
        EventListeners::unlisten(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    if (m_syncHelper)
        m_syncHelper->cancelarDescargasPendientes();
    disposeSyncHelper();
    closePopUp();
}

void qorvanePlayerCatalogsHomeView::deleteCatalogRquestHandler(Catalog *catalog)
{
    if (!catalog || m_syncHelper || m_mPopUp || m_launching)
        return;
    m_selectedCatalog = catalog;
    m_mPopUp = newProgressPopUp(QStringLiteral("Deleting Catalog"), false);
    m_mPopUp->open(this, true);
    m_mPopUp->centerOnOwner();
    m_syncHelper = new CatalogSyncHelper(this);
    const QString idScheduler = catalog->idScheduler();
    m_taskLinks = {connect(m_syncHelper, &TaskObject::operationComplete, this,
                           [this, idScheduler] {
                               Public::desactivarCatalogoSincronizado(idScheduler);
                               disposeSyncHelper();
                               closePopUp();
                           }),
                   connect(m_syncHelper, &TaskObject::operationError, this, [this] {
                       // no message; the entry stays as it was
                       disposeSyncHelper();
                       closePopUp();
                   })};
    m_syncHelper->desactivarCatalogo(idScheduler);
}

void qorvanePlayerCatalogsHomeView::onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event)
{
    for (DownloadCatalogPopUp *p : {m_mPopUp.data(), m_uPopUp.data()}) {
        if (!p)
            continue;
        p->setCantidadDescargasVisible(true);
        p->setPorcentajeDescargado(event.porcentajeDescargado);
        p->setCantidadDescargasPopUp(event.cantidadDescargas);
        p->setCantidadDescargadosPopUp(event.cantidadDescargados);
        p->setTotalArchivosDescargados(event.totalArchivosDescargados);
        p->setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
    }
}

// --- refresh ---

void qorvanePlayerCatalogsHomeView::searchUpdates()
{
    if (m_indexHelper || m_uPopUp || m_mPopUp || m_launching)
        return;
    m_uPopUp = newProgressPopUp(QStringLiteral("Looking for Updates"), true);
    EventListeners::listen(m_uPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        updatesCancelRequestHandler();
    });
    m_uPopUp->open(this, true);
    m_uPopUp->centerOnOwner();
    m_indexHelper = new IndexSyncHelper(this);
    m_taskLinks = {connect(m_indexHelper, &TaskObject::downloadInfoUpdate, this,
                           &qorvanePlayerCatalogsHomeView::onUpdatePorcentajeDescarga),
                   connect(m_indexHelper, &TaskObject::operationComplete, this,
                           &qorvanePlayerCatalogsHomeView::onIndiceActualizadoOK),
                   connect(m_indexHelper, &TaskObject::operationError, this,
                           &qorvanePlayerCatalogsHomeView::onIndiceActualizadoERROR)};
    m_indexHelper->actualizarIndiceCatalogos();
}

void qorvanePlayerCatalogsHomeView::onIndiceActualizadoOK(const SyncOperationResultEvent &event)
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    fadeOutUpdatePulse();
    IndexSyncHelper *helper = m_indexHelper;
    m_taskLinks = {connect(helper, &TaskObject::operationComplete, this,
                           [this](const SyncOperationResultEvent &read) {
                               const QVariantList rows = read.result.value_or(QVariantList());
                               disposeIndexHelper();
                               mergeCatalogs(rows);
                               closeUpdatesPopUp();
                           }),
                   connect(helper, &TaskObject::operationError, this, [this] {
                       disposeIndexHelper();
                       closeUpdatesPopUp();
                   })};
    helper->selectIndiceCatalogos();
}

void qorvanePlayerCatalogsHomeView::onIndiceActualizadoERROR(const SyncOperationErrorEvent &event)
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (mostrarMensajeErrorDescarga(m_uPopUp, event.errorType))
        m_forceBackHome = true;
}

void qorvanePlayerCatalogsHomeView::updatesCancelRequestHandler()
{
    if (m_uPopUp)
        EventListeners::unlisten(m_uPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    if (m_indexHelper)
        m_indexHelper->cancelarDescargasPendientes();
    disposeIndexHelper();
    closeUpdatesPopUp();
}

void qorvanePlayerCatalogsHomeView::mergeCatalogs(const QVariantList &rows)
{
    if (rows.isEmpty())
        return; // an empty read keeps the list as it is
    QSet<QString> ids;
    for (const QVariant &row : rows)
        ids.insert(TaskObject::valueKey(row.toMap().value(QStringLiteral("IDSCHEDULER"))));
    QList<Catalog *> list;
    // the first entry of each scheduler id takes that id's row
    QHash<QString, Catalog *> byId;
    for (Catalog *c : Public::catalogsArr.get()) {
        if (!c)
            continue;
        const QString id = TaskObject::valueKey(c->idScheduler());
        if (!ids.contains(id))
            continue;
        list << c;
        if (!byId.contains(id))
            byId.insert(id, c);
    }
    for (const QVariant &v : rows) {
        auto *fresh = new Catalog(QCoreApplication::instance());
        fresh->loadCatalogInfo(v.toMap());
        const QString id = TaskObject::valueKey(fresh->idScheduler());
        Catalog *entry = byId.value(id);
        if (!entry) {
            list << fresh;
            byId.insert(id, fresh);
            continue;
        }
        entry->setSincronizado(fresh->sincronizado());
        entry->setActualizaciones(fresh->actualizaciones());
        entry->setOculto(fresh->oculto());
        entry->setFavorito(fresh->favorito());
        entry->setRating(fresh->rating());
        entry->setNombre(fresh->nombre());
        entry->setDescripcion(fresh->descripcion());
        entry->setPathContent(fresh->pathContent());
        entry->setTipoCatalogo(fresh->tipoCatalogo());
        entry->setCatalogFormat(fresh->catalogFormat());
        entry->setCatalogWidth(fresh->catalogWidth());
        entry->setCatalogHeight(fresh->catalogHeight());
        delete fresh;
    }
    // the list deletes the entries it no longer holds, later
    Public::catalogsArr = list;
    Public::sortCatalogArr();
}

// --- update pulse ---

void qorvanePlayerCatalogsHomeView::onUpdatesTimerEvent(const QString &firmaServicio)
{
    if (firmaServicio == QLatin1String("-1"))
        return;
    if (firmaServicio != Configuracion::getFirmaServicio())
        startUpdatePulse();
    else
        fadeOutUpdatePulse();
}

void qorvanePlayerCatalogsHomeView::startUpdatePulse()
{
    if (isUpdatePulsePlaying())
        return;
    m_glowAnimateUpdatesOFF->stop();
    m_glowAnimateUpdates->start();
}

void qorvanePlayerCatalogsHomeView::fadeOutUpdatePulse()
{
    if (!isUpdatePulsePlaying())
        return;
    m_glowAnimateUpdates->stop();
    m_glowAnimateUpdatesOFF->setStartValue(m_glowUpdatesAlpha);
    m_glowAnimateUpdatesOFF->start();
}

// --- sign-out ---

void qorvanePlayerCatalogsHomeView::logoutStation()
{
    if (m_indexHelper || m_uPopUp || m_mPopUp)
        return;
    m_uPopUp = newProgressPopUp(QStringLiteral("Logging Out"), false);
    m_indexHelper = new IndexSyncHelper(this);
    EventListeners::listen(m_uPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        closeUpdatesPopUp();
    });
    m_uPopUp->open(this, true);
    m_uPopUp->centerOnOwner();
    m_taskLinks = {connect(m_indexHelper, &TaskObject::operationComplete, this,
                           [this] {
                               disposeIndexHelper();
                               closeUpdatesPopUp();
                               irAHome();
                           }),
                   connect(m_indexHelper, &TaskObject::operationError, this,
                           [this](const SyncOperationErrorEvent &event) {
                               disposeIndexHelper();
                               if (mostrarMensajeErrorDescarga(m_uPopUp, event.errorType))
                                   m_forceBackHome = true;
                           })};
    m_indexHelper->logoutStation();
}

bool qorvanePlayerCatalogsHomeView::mostrarMensajeErrorDescarga(DownloadCatalogPopUp *popup, const QString &errorType)
{
    const bool session = errorType == SyncOperationErrorEvent::ERROR_SESSION_ERROR;
    if (!popup)
        return session;
    if (errorType == SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR)
        popup->setAlertMode(QStringLiteral("Invalid Credentials!"));
    else if (session)
        popup->setAlertMode(QStringLiteral("The account is being used in another device!"), QStringLiteral("OK"));
    else
        popup->setAlertMode(QStringLiteral("Connection Error. Please retry."));
    return session;
}

// --- settings callout, about box, Facebook popup ---

void qorvanePlayerCatalogsHomeView::openSettingsCallout()
{
    if (m_settingsCallout->isOpen()) {
        closeSettingsCallout();
        return;
    }
    m_settingsCallout->open(m_botonSettings ? static_cast<QWidget *>(m_botonSettings) : this);
}

void qorvanePlayerCatalogsHomeView::closeSettingsCallout() { m_settingsCallout->close(); }

void qorvanePlayerCatalogsHomeView::onCalloutEntry(const QString &type)
{
    closeSettingsCallout();
    if (type == SettingsCallout::ABOUT_CLICK)
        openAboutPopUp();
    else if (type == SettingsCallout::LOGOUT_CLICK)
        logoutStation();
    else if (type == SettingsCallout::FACEBOOK_CLICK)
        openFacebookPopUp();
}

void qorvanePlayerCatalogsHomeView::openAboutPopUp()
{
    if (m_aboutPopUp)
        return;
    m_aboutPopUp = new AboutPopUp(this);
    m_aboutPopUp->resize(popUpSize(350, 250));
    m_aboutPopUp->setCurrentState(m_state);
    EventListeners::listen(m_aboutPopUp, Constants::CLOSE_ABOUT_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (AboutPopUp *p = m_aboutPopUp) {
            m_aboutPopUp = nullptr;
            p->close();
        }
    });
    m_aboutPopUp->open(this, true);
    m_aboutPopUp->centerOnOwner();
}

void qorvanePlayerCatalogsHomeView::openFacebookPopUp()
{
    if (m_facePopUp)
        return;
    m_facePopUp = new FacebookSessionPopUp(this);
    m_facePopUp->resize(popUpSize(350, 250));
    m_facePopUp->setCurrentState(m_state);
    EventListeners::listen(m_facePopUp, Constants::CLOSE_FACEBOOK_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        facePopupClose();
    });
    connect(m_facePopUp, &PopUpContainer::mouseDownOutside, this, &qorvanePlayerCatalogsHomeView::facePopUpClickOutSide);
    m_facePopUp->open(this, true);
    m_facePopUp->centerOnOwner();
}

void qorvanePlayerCatalogsHomeView::facePopUpClickOutSide()
{
    if (FacebookSessionPopUp *p = m_facePopUp) {
        m_facePopUp = nullptr;
        p->detachWebView();
        p->close();
    }
}

void qorvanePlayerCatalogsHomeView::facePopupClose()
{
    if (FacebookSessionPopUp *p = m_facePopUp) {
        m_facePopUp = nullptr;
        // the popup takes its web view off the stage as it closes
        p->close();
    }
}

bool qorvanePlayerCatalogsHomeView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // press feedback of the bar buttons; known by name, since a button being
    // destroyed may still pass its last events through here
    auto *button = qobject_cast<QToolButton *>(watched);
    const QString name = button ? button->objectName() : QString();
    if (name == QLatin1String("botonSalir") || name == QLatin1String("botonSettings")) {
        if (t == QEvent::MouseButtonPress)
            glowOn(button, true);
        else if (t == QEvent::MouseButtonRelease || t == QEvent::Leave)
            glowOn(button, false);
    } else if (name == QLatin1String("botonActualizaciones") && m_glowUpdates) {
        if (t == QEvent::MouseButtonPress) {
            m_glowUpdates->setEnabled(true);
            m_glowUpdates->setColor(QColor(255, 255, 255, 220));
        } else if (t == QEvent::MouseButtonRelease || t == QEvent::Leave) {
            setGlowUpdatesAlpha(m_glowUpdatesAlpha);
        }
    }
    return NavigatorView::eventFilter(watched, event);
}

// --- launch ---

void qorvanePlayerCatalogsHomeView::fadeOutView()
{
    closePopUp();
    m_launcher->start();
}

void qorvanePlayerCatalogsHomeView::showAlert(const QString &text)
{
    if (m_alertPopUp)
        return;
    m_alertPopUp = newProgressPopUp(QString(), true);
    m_alertPopUp->setAlertMode(text, QStringLiteral("OK"));
    EventListeners::listen(m_alertPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        closeAlertPopUp();
    });
    m_alertPopUp->open(this, true);
    m_alertPopUp->centerOnOwner();
}

// --- leaving, popups, keys ---

void qorvanePlayerCatalogsHomeView::irAHome()
{
    if (m_syncHelper || m_indexHelper)
        return;
    if (ViewNavigator *nav = navigator())
        nav->popToFirstView(ViewNavigator::Transition::SlideRight);
}

void qorvanePlayerCatalogsHomeView::closePopUp()
{
    if (DownloadCatalogPopUp *p = m_mPopUp) {
        m_mPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
    if (m_forceBackHome)
        irAHome();
}

void qorvanePlayerCatalogsHomeView::closeUpdatesPopUp()
{
    if (DownloadCatalogPopUp *p = m_uPopUp) {
        m_uPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
    if (m_forceBackHome)
        irAHome();
}

void qorvanePlayerCatalogsHomeView::closeAlertPopUp()
{
    if (DownloadCatalogPopUp *p = m_alertPopUp) {
        m_alertPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
}

void qorvanePlayerCatalogsHomeView::menuItemClick(const QString &label)
{
    if (label == QLatin1String("Salir")) {
        if (quitHook())
            quitHook()();
        else
            QCoreApplication::quit();
        return;
    }
    if (label == QLatin1String("Sync"))
        if (ViewNavigator *nav = navigator())
            nav->pushView(qorvaneSyncMobConfiguracion::NAME, ViewNavigator::Transition::SlideLeft);
}

void qorvanePlayerCatalogsHomeView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (ViewNavigator *nav = navigator(); nav && nav->activeView() == this)
        nav->openViewMenu(event->globalPos());
}

void qorvanePlayerCatalogsHomeView::keyPressEvent(QKeyEvent *event)
{
    // the device keys go on to the stage, which hands them to the navigator
    const int key = event->key();
    if (key == Qt::Key_Menu || key == Qt::Key_Back || key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // the arrow keys, Page Up/Down and Home/End scroll the list
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        m_list->scrollByKey(key);
    event->accept();
}

bool qorvanePlayerCatalogsHomeView::backKeyPressed()
{
    // on a device the back key goes to the home screen; on the desktop it
    // does nothing here, so one Escape too many never hides the player
    if (Public::DEVICE_OS.get() != Public::OS_DESKTOP.get())
        NativeUtilsInterface().showHome();
    return true;
}

void qorvanePlayerCatalogsHomeView::disposeChecker()
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (CatalogCheckerHelper *h = m_checkerHelper) {
        m_checkerHelper = nullptr;
        h->dispose();
        h->deleteLater();
    }
}

void qorvanePlayerCatalogsHomeView::disposeSyncHelper()
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (CatalogSyncHelper *h = m_syncHelper) {
        m_syncHelper = nullptr;
        h->dispose();
        h->deleteLater();
    }
}

void qorvanePlayerCatalogsHomeView::disposeIndexHelper()
{
    for (const auto &c : std::as_const(m_taskLinks))
        disconnect(c);
    m_taskLinks.clear();
    if (IndexSyncHelper *h = m_indexHelper) {
        m_indexHelper = nullptr;
        h->dispose();
        h->deleteLater();
    }
}
