/*
 * Shows the catalog list as cards and joins the objects that do the work behind them. The
 * constructor creates these parts and connects their signals; the first activation then sets the
 * shared sizes, listens for the requests that bubble up from the cards and binds the list to
 * Public::catalogsArr. A play request goes from a card to m_cards, whose checked signal leads,
 * after launchDelay, through fadeOutView to m_launcher. Refresh and sign-out pass a guard here
 * before they reach m_index. Two flags carry a fact to a later event: m_forceBackHome to the next
 * closed popup, m_fullScreen to the next push.
 */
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
#include "components/PopUpContainer.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/DeviceFacts.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "util/ExecuteDelay.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogLauncher.h"
#include "views/HomePopUps.h"
#include "views/HomeViewMenu.h"
#include "views/StartViews.h"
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

// The parent owns the button. Its object name is more than a label: eventFilter picks the press
// feedback by it. TabFocus means that a click leaves the focus where it was, so the arrow keys
// still reach the view after a button was used.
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
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255, 255, 255, 0.88); border-radius: 6px; padding: 3px; }"
                       "QToolButton:pressed { background: white; }"));
    return b;
}

// room for a card's cover, a short title and its controls
constexpr int kMinimumWidth = 600;

// A widget holds a single graphics effect and deletes the old one when it gets another or null, so
// repeated presses pile nothing up and switching off needs no pointer to the glow.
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

void qorvanePlayerCatalogsHomeView::setQuitForTests(std::function<void()> quit)
{
    HomeViewMenu::setQuitForTests(std::move(quit));
}

qorvanePlayerCatalogsHomeView::qorvanePlayerCatalogsHomeView(QWidget *parent) : NavigatorView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The size class is settled once, for the whole life of the view, and handed to the parts as
    // an argument. A current size other than MEDIUM counts as SMALL.
    m_state = Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    m_cards = new HomeCardRequests(this, m_state);
    m_index = new HomeIndexTasks(this, m_state);
    m_pulse = new HomeUpdatePulse(this);
    m_menu = new HomeViewMenu(this);
    m_launcher = new CatalogLauncher(this, m_state);
    m_launcher->fadeDuration = 250;
    m_launcher->fadesActionBar = true;

    // the progress of any task shows in each progress popup that is open
    connect(m_cards, &HomeCardRequests::progress, m_cards, &HomeCardRequests::showProgress);
    connect(m_cards, &HomeCardRequests::progress, m_index, &HomeIndexTasks::showProgress);
    connect(m_index, &HomeIndexTasks::progress, m_cards, &HomeCardRequests::showProgress);
    connect(m_index, &HomeIndexTasks::progress, m_index, &HomeIndexTasks::showProgress);
    connect(m_cards, &HomeCardRequests::checked, this, [this] {
        auto *delay = new ExecuteDelay(this);
        delay->executeDelay(
            [this, delay] {
                // The callback runs from within the delay object, so the object may not be deleted
                // on the spot; deleteLater leaves that to the event loop.
                delay->deleteLater();
                fadeOutView();
            },
            launchDelay);
    });
    // A lost session just sets a flag, because leaving at once would take away the popup that is
    // still open. Both parts set the same flag and both report popUpClosed, so a loss noted by one
    // is also acted on when the other's popup closes.
    connect(m_cards, &HomeCardRequests::sessionLost, this, [this] { m_forceBackHome = true; });
    connect(m_index, &HomeIndexTasks::sessionLost, this, [this] { m_forceBackHome = true; });
    connect(m_cards, &HomeCardRequests::popUpClosed, this, &qorvanePlayerCatalogsHomeView::onPopUpClosed);
    connect(m_index, &HomeIndexTasks::popUpClosed, this, &qorvanePlayerCatalogsHomeView::onPopUpClosed);
    connect(m_index, &HomeIndexTasks::indexUpdated, m_pulse, &HomeUpdatePulse::fadeOutUpdatePulse);
    connect(m_index, &HomeIndexTasks::signedOut, this, &qorvanePlayerCatalogsHomeView::irAHome);

    // A card's wish for full screen waits in m_fullScreen until the launcher is about to push the
    // viewer; activate clears it when this view comes back.
    connect(m_launcher, &CatalogLauncher::pushing, this, [this] {
        if (m_fullScreen)
            if (platform::Stage *stage = platform::Stage::instance())
                stage->setFullScreen(true);
    });
    // Both ends of a launch, pushed and failed, must clear the launching state: searchUpdates
    // refuses to work as long as it is set.
    connect(m_launcher, &CatalogLauncher::pushed, this, [this] { m_cards->setLaunching(false); });
    connect(m_launcher, &CatalogLauncher::failed, this, [this] {
        m_cards->setLaunching(false);
        showAlert(QStringLiteral("The catalog could not be opened."));
    });

    // m_list and m_settings exist from here on. minimumSizeHint and deactivate use them without a
    // null test, so nothing before this call may lead there.
    build();
}

qorvanePlayerCatalogsHomeView::~qorvanePlayerCatalogsHomeView()
{
    disconnect(m_stageLink);
    // the parts go first, while the view they report to is whole; their
    // tasks end with them
    for (QObject *part : std::initializer_list<QObject *>{m_cards, m_index, m_settings, m_pulse, m_menu}) {
        // Without this cut, a popUpClosed or signedOut sent while a part is being deleted could
        // run irAHome in the middle of the destruction. Deleting a child also takes it out of its
        // parent's list, so the base destructor does not delete it again.
        disconnect(part, nullptr, this, nullptr);
        delete part;
    }
}

void qorvanePlayerCatalogsHomeView::build()
{
    m_skin = new ViewBackGroundStyle(this);
    auto *column = new QVBoxLayout(m_skin->contentGroup());
    column->setContentsMargins(0, 0, 0, 0);
    // The list gets no model yet; cComplete binds it after Public::initValues has run.
    m_list = new CatalogRendererList(m_skin->contentGroup());
    m_list->setObjectName(QStringLiteral("list"));
    column->addWidget(m_list);

    m_settings = new HomeSettingsMenu(this, m_state);
    // The request takes the way through logoutStation and not straight to m_index, so that the
    // test for an open card popup applies to it.
    connect(m_settings, &HomeSettingsMenu::logoutRequested, this, &qorvanePlayerCatalogsHomeView::logoutStation);
}

QList<CatalogItemRenderer *> qorvanePlayerCatalogsHomeView::renderers() const { return m_list->renderers(); }

// The signature is const, while event filters and slots need a mutable view, hence the cast. The
// bar's widgets are kept in QPointers, which turn null when the bar is destroyed; code that runs
// outside this method has to reckon with that.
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
    // Hiding the button would give up its space in the row, opacity 0 keeps it. Ignoring the mouse
    // also protects the effect itself: a press would let glowOn replace it, and the release would
    // then leave the button visible.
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
    // Needs m_titleLogoContainer and its layout, so it comes after both are made.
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
    m_botonSettings =
        barButton(QStringLiteral("botonSettings"), theme ? theme->getSettingsIcon() : QString(), icon, box);
    m_botonSettings->setToolTip(tr("Settings"));
    m_botonActualizaciones->installEventFilter(self);
    m_botonSettings->installEventFilter(self);
    connect(m_botonActualizaciones, &QToolButton::clicked, self, &qorvanePlayerCatalogsHomeView::searchUpdates);
    // The callout is anchored to the settings button, or to the view itself if the button is gone
    // by then.
    connect(m_botonSettings, &QToolButton::clicked, self, [self] {
        self->m_settings->openSettingsCallout(self->m_botonSettings ? static_cast<QWidget *>(self->m_botonSettings)
                                                                    : static_cast<QWidget *>(self));
    });
    // the glow that signals a newer index keeps its strength across new bars
    m_pulse->attach(m_botonActualizaciones);
    row->addWidget(m_botonActualizaciones);
    row->addWidget(m_botonSettings);
    return box;
}

// Adds a logo without removing an earlier one, so it is meant for a container that was just made.
// If newTitleLogo returns null the container stays empty.
void qorvanePlayerCatalogsHomeView::setThemeResources()
{
    if (!m_titleLogoContainer)
        return;
    if (QWidget *logo = newTitleLogo(m_titleLogoContainer))
        m_titleLogoContainer->layout()->addWidget(logo);
}

QSize qorvanePlayerCatalogsHomeView::minimumSizeHint() const
{
    // the list does not scroll sideways: it is as wide as its widest card needs
    int cards = 0;
    for (CatalogItemRenderer *r : renderers())
        cards = qMax(cards, r->minimumSizeHint().width());
    const int scrollBar = m_list->verticalScrollBar()->sizeHint().width();
    // and room for each of its popups, centred on it, whole
    const QSize popUps = HomePopUps::popUpSize(m_state, 434, 247).expandedTo(HomePopUps::popUpSize(m_state, 350, 250));
    // With a scroll bar of 16 and a frame of 1, a widest card of 560 needs 560 + 16 + 2 = 578 and
    // the floor of 600 holds; a card of 640 needs 658 and raises the minimum.
    return QSize(qMax(kMinimumWidth, cards + scrollBar + 2 * m_list->frameWidth()), ZovCatalog::rowHeight())
        .expandedTo(popUps)
        .expandedTo(NavigatorView::minimumSizeHint());
}

QList<ViewMenuItem> qorvanePlayerCatalogsHomeView::viewMenuItems() const { return m_menu->items(); }

// --- creation, activation ---

void qorvanePlayerCatalogsHomeView::cComplete()
{
    // Runs once in the life of the view, from its first activation. The order matters: the shared
    // sizes are set before the row height is read and the model creates cards.
    platform::Stage *stage = platform::Stage::instance();
    if (stage)
        stage->reclaimMemory(platform::Stage::RECLAIM_FULL);
    // The login view tests this flag before it signs in with a stored password on its own. Once a
    // home view has been shown, a return to the form fills in the password and waits for the user.
    Public::everLogued = true;
    // findChildren returns a list made beforehand, so views can be removed while the loop runs
    // over it.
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
        // A screen of 400 by 800 with a DPI_RATIO of 2 is passed on as 800 by 1600.
        Public::initValues(screen.width() * Public::DPI_RATIO, screen.height() * Public::DPI_RATIO, orientation);
    } else {
        // Without a stage the view's own current size stands in, and the orientation passed on is
        // empty.
        const QSizeF size = stage ? stage->stageSize() : QSizeF(width(), height());
        Public::initValues(size.width(), size.height(), orientation);
    }

    // The requests bubble, so one listener on the list also serves cards that are created later.
    // The target tells which card asked; a target of another type is accepted and then dropped.
    EventListeners::listen(m_list, Constants::CATALOG_PLAY_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        auto *card = qobject_cast<ZovCatalog *>(e.target());
        if (card)
            m_cards->playCatalogHandler(card->catalog());
    });
    EventListeners::listen(m_list, Constants::CATALOG_SYNC_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (auto *card = qobject_cast<ZovCatalog *>(e.target()))
            m_cards->sincronizeCatalogRquestHandler(card->catalog());
    });
    EventListeners::listen(m_list, Constants::CATALOG_DELETE_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (auto *card = qobject_cast<ZovCatalog *>(e.target()))
            m_cards->deleteCatalogRquestHandler(card->catalog());
    });
    // Nothing turns full screen yet; the flag is read when the launcher reports that it is about
    // to push.
    EventListeners::listen(m_list, Constants::CATALOG_FULLSCREEN_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        m_fullScreen = true;
    });
    StaticEventDispatcher::addEventListener(UpdatesTimerEvent::UPDATES_TIMER_EVENT, this, [this](BubblingEvent &e) {
        m_pulse->onUpdatesTimerEvent(e.payload().toString());
    });
    // a card for each row in view, following the entries of the catalog list
    m_list->setRowHeight(ZovCatalog::rowHeight());
    // The list is bound to the shared object itself, so entries changed by the refresh or the card
    // requests show up without a call from here.
    m_list->setModel(&Public::catalogsArr);
    // the window's minimum follows the cards
    CatalogList *entries = &Public::catalogsArr;
    // minimumSizeHint depends on the cards that exist at the moment, and a layout keeps the old
    // answer until updateGeometry is called. The four signals cover replacing, reordering, adding
    // and removing entries.
    connect(entries, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(entries, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
    // The signals were connected after setModel, so the cards of the first filling need this call
    // of their own.
    updateGeometry();
}

void qorvanePlayerCatalogsHomeView::activate()
{
    // activate runs again whenever the view returns to the top, while the listeners and the model
    // must be set up just once; a second round would handle each card request twice.
    if (!m_created) {
        m_created = true;
        cComplete();
    }
    m_fullScreen = false;
    if (ViewNavigator *nav = navigator())
        nav->setActionBarVisible(true, false);
    if (platform::Stage *stage = platform::Stage::instance()) {
        // Drops the link of an earlier activation first, so that two activations in a row do not
        // centre the popups twice. On a link that was never made this does nothing.
        disconnect(m_stageLink);
        // popups are centred again once the stage has turned
        m_stageLink =
            connect(stage, &platform::Stage::orientationChanged, this, &qorvanePlayerCatalogsHomeView::onStageResized);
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
    // Puts the keyboard on the view itself, so the arrow keys scroll the list without a click
    // first.
    setFocus(Qt::OtherFocusReason);
}

// The view lives on beneath the one pushed over it, so it has to stop following the stage by
// itself. The callout must close too: it hangs on a bar button that is made anew at the next
// activation.
void qorvanePlayerCatalogsHomeView::deactivate()
{
    disconnect(m_stageLink);
    m_settings->closeSettingsCallout();
}

void qorvanePlayerCatalogsHomeView::onStageResized()
{
    // on the next frame, once the view has its new shape
    QTimer::singleShot(0, this, &qorvanePlayerCatalogsHomeView::centerPopUps);
}

void qorvanePlayerCatalogsHomeView::centerPopUps()
{
    for (PopUpContainer *p : {static_cast<PopUpContainer *>(mPopUp()), static_cast<PopUpContainer *>(uPopUp())})
        if (p)
            p->centerOnOwner();
    m_settings->centerPopUps();
}

// --- refresh and sign-out ---

void qorvanePlayerCatalogsHomeView::searchUpdates()
{
    // A refresh merges new rows into the list, so it is refused while a card request shows its
    // popup or a launch is under way.
    if (m_cards->mPopUp() || m_cards->launching())
        return;
    m_index->searchUpdates();
}

void qorvanePlayerCatalogsHomeView::logoutStation()
{
    if (m_cards->mPopUp())
        return;
    m_index->logoutStation();
}

bool qorvanePlayerCatalogsHomeView::eventFilter(QObject *watched, QEvent *event)
{
    // Watches without consuming: the event goes on to the base class in every case, so the buttons
    // still send clicked. For an object that is no tool button the name stays empty and no branch
    // applies. The refresh button has a branch of its own because its glow belongs to m_pulse.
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
    } else if (name == QLatin1String("botonActualizaciones")) {
        if (t == QEvent::MouseButtonPress)
            m_pulse->setPressed(true);
        else if (t == QEvent::MouseButtonRelease || t == QEvent::Leave)
            m_pulse->setPressed(false);
    }
    return NavigatorView::eventFilter(watched, event);
}

// --- launch ---

void qorvanePlayerCatalogsHomeView::fadeOutView()
{
    // The popup closes before the launcher starts; from then on its pushed or failed signal
    // reports how the launch ended.
    m_cards->closePopUp();
    m_launcher->start();
}

void qorvanePlayerCatalogsHomeView::showAlert(const QString &text)
{
    // One alert at a time: while one is open, the text of another is dropped.
    if (m_alertPopUp)
        return;
    m_alertPopUp = HomePopUps::newProgressPopUp(this, m_state, QString(), true);
    m_alertPopUp->setAlertMode(text, QStringLiteral("OK"));
    // The alert is a progress popup in alert mode, so its button reports through the cancel
    // request.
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
    // Stays in the view while a download or an index task still has its helper. signedOut and
    // popUpClosed lead here as well, so a part must have let go of its helper before it sends
    // them, or the view does not leave.
    if (m_cards->syncHelper() || m_index->indexHelper())
        return;
    if (ViewNavigator *nav = navigator())
        nav->popToFirstView(ViewNavigator::Transition::SlideRight);
}

void qorvanePlayerCatalogsHomeView::onPopUpClosed()
{
    // after an account-in-use error the next closed progress popup leaves
    if (m_forceBackHome)
        irAHome();
}

void qorvanePlayerCatalogsHomeView::closeAlertPopUp()
{
    if (DownloadCatalogPopUp *p = m_alertPopUp) {
        // The pointer is cleared before close, so a second call during the closing finds nothing
        // to do and showAlert may open a new alert.
        m_alertPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
}

void qorvanePlayerCatalogsHomeView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    m_menu->openAt(event->globalPos());
}

void qorvanePlayerCatalogsHomeView::keyPressEvent(QKeyEvent *event)
{
    // the device keys go on to the stage, which hands them to the navigator
    const int key = event->key();
    // An ignored key event travels on to the parent widget, which is how it leaves this view.
    if (key == Qt::Key_Menu || key == Qt::Key_Back || key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // the arrow keys, Page Up/Down and Home/End scroll the list
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        m_list->scrollByKey(key);
    // Other keys end here, whether or not the list made use of them.
    event->accept();
}

bool qorvanePlayerCatalogsHomeView::backKeyPressed() { return m_menu->backKeyPressed(); }
