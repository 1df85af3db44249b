// The home view driven as a user would, against the local catalog server.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/SettingsCallout.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/initializer/IStartMode.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "com/service/JvtServiceInvoker.h"
#include "components/AboutPopUp.h"
#include "components/BitmapImage.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/FacebookSessionPopUp.h"
#include "components/PopUpContainer.h"
#include "platform/FacebookClient.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "support/CatalogServer.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerFakes.h"
#include "support/PlayerState.h"
#include "support/Screenshots.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/ViewerProbe.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogLauncher.h"
#include "views/HomeCardRequests.h"
#include "views/HomeIndexTasks.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

namespace {
// Fills a fixture catalog from its id, so the tests can predict the names of its parts: id "10"
// gives scheduler "910", signature "F10" and the pages "p10a.jpg" and "p10b.jpg". An empty firma
// falls back to that default, so passing another one is the way to present the same catalog as
// changed.
SyncFixture::Catalog catalog(const QString &id, const QString &cover = QString(), const QString &firma = QString(),
                             int fileSize = 64 * 1024)
{
    SyncFixture::Catalog c;
    c.id = id;
    c.scheduler = u"9"_s + id;
    c.firma = firma.isEmpty() ? u"F"_s + id : firma;
    c.cover = cover;
    c.pages = {u"p"_s + id + u"a.jpg"_s, u"p"_s + id + u"b.jpg"_s};
    c.fileSize = fileSize;
    return c;
}

// Names come out in list order, so comparing the result with a literal list checks the sorting as
// well as the contents.
QStringList names()
{
    QStringList out;
    for (Catalog *c : Public::catalogsArr.get())
        out << c->nombre();
    return out;
}

// A null popup gives an empty text, so a missing alert shows up as a failed comparison instead of
// a crash.
QString alertText(DownloadCatalogPopUp *p) { return p ? p->messageLabel()->text() : QString(); }

// Requests the server has seen for a path ending in pathEnd, or for a query.
int requestsFor(CatalogServer &server, const QString &pathEnd, const QString &query = QString())
{
    int n = 0;
    for (const auto &r : server.requests()) {
        const QJsonObject o = r.toObject();
        // The comparison adds 0 or 1. As soon as a query is given the path is not looked at, which
        // is why callers interested in a query pass an empty pathEnd.
        n += query.isEmpty() ? o.value("path"_L1).toString().endsWith(pathEnd)
                             : o.value("query"_L1).toString().contains(query);
    }
    return n;
}

// A failed check in here returns from this helper, not from the test that called it. The
// visibility check matters: QTest would deliver the click to a hidden widget too, and a control
// that a user cannot reach would appear to work.
void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}
} // namespace

// Each test gets its own player state, server and window between init() and cleanup(), while the
// fixture folders are written once and shared. A typical test calls start() to sign in through the
// login view, finds cards with rendererOf(), presses real widgets with click() and waits with QTRY
// macros for what the event loop brings. The tests that check a card, the callout, the merge or
// the launcher alone skip the sign-in.
class TestHomeView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInShowsCardsWithCoverFallbacks();
    void sampleAccountListScrolls();
    void downloadWithProgressThenOpenAndComeBack();
    void openOfUnsyncedCatalogDoesNothing();
    void cancelAfterLaunchingContentHasNoEffect();
    void failedStructureBuildLeavesTheList();
    void boundedOrientationWait();
    void refreshMergesServerChanges();
    void mergeTable_data();
    void mergeTable();
    void removeKeepsTheCard();
    void signOutReturnsToLogin();
    void updatePulse();
    void errorAlerts_data();
    void errorAlerts();
    void cardRules_data();
    void cardRules();
    void desktopOverlay_data();
    void desktopOverlay();
    void calloutFlags_data();
    void calloutFlags();
    void aboutBox();
    void facebookEntry();
    void viewMenuAndBackKey();
    void newSignInDisposesOldHome();
    void checkerRestartsOnReturn();
    void eachTaskKeepsItsListeners_data();
    void eachTaskKeepsItsListeners();
    void launchInTheTurnTheViewCameBack();

private:
    void startServer(const QString &dir);
    // The defaults are the account of fixture A, which start() serves when the test has not
    // started a server itself.
    HomeView *start(const QString &user = u"ana"_s, const QString &password = u"secreto"_s);
    // Null while any other view is active, which makes it usable as the condition to wait on
    // during a sign-in.
    HomeView *home() const { return qobject_cast<HomeView *>(m_nav->activeView()); }
    // Scrolls the list as a side effect, so that the row asked for has a card.
    CatalogItemRenderer *rendererOf(HomeView *v, const QString &name) const;
    void download(HomeView *v, const QString &name);
    void shot(const QString &file);

    // Written once by initTestCase() and kept for the whole run; a test changes what the server
    // offers by switching between these folders, not by rewriting them.
    QTemporaryDir m_fixtureA;
    QTemporaryDir m_fixtureB;
    QTemporaryDir m_fixtureBad;
    QTemporaryDir m_fixtureBusy;
    // Empty until startServer() runs. start() relies on that to tell whether the test has already
    // chosen its fixtures.
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<QWidget> m_window;
    // Points into m_window, so cleanup() clears it together with the window.
    ViewNavigator *m_nav = nullptr;
    // Borrowed: init() hands the fake itself to Stage::install() and keeps this pointer so that
    // tests can read the orientation lock and press device keys.
    platform::StageFake *m_stage = nullptr;
    // Raised by the quit hook set in initTestCase() and zeroed before each test.
    int m_quits = 0;
};

void TestHomeView::initTestCase()
{
    // A: three catalogs, one without a cover; B: 20 removed, 10 changed, 40 added
    SyncFixture a(m_fixtureA.path());
    // catalog 10's pages are large enough to report progress on the way
    for (const auto &c :
         {catalog(u"10"_s, u"c10.jpg"_s, {}, 4 * 1024 * 1024), catalog(u"20"_s, u"c20.jpg"_s), catalog(u"30"_s)})
        a.addCatalog(c);
    // The catalogs are listed as 30, 10, 20 on purpose: cards that come out as 10, 20, 30 must
    // have been sorted by the player.
    a.addAccount({u"ana"_s, u"secreto"_s, u"IDX-A"_s, u"0"_s, u"0"_s, {u"30"_s, u"10"_s, u"20"_s}, {}});
    QVERIFY(a.write());
    SyncFixture b(m_fixtureB.path());
    // Against fixture A, catalog 10 carries the signature "F10-2" instead of "F10", 20 is missing
    // and 40 is new, so one switch of folders exercises an update, a removal and an addition.
    for (const auto &c : {catalog(u"10"_s, u"c10.jpg"_s, u"F10-2"_s), catalog(u"30"_s), catalog(u"40"_s, u"c40.jpg"_s)})
        b.addCatalog(c);
    b.addAccount({u"ana"_s, u"secreto"_s, u"IDX-B"_s, u"0"_s, u"0"_s, {u"40"_s, u"30"_s, u"10"_s}, {}});
    QVERIFY(b.write());
    // the same catalogs, but the server no longer takes the password
    SyncFixture bad(m_fixtureBad.path());
    for (const auto &c : {catalog(u"10"_s, u"c10.jpg"_s), catalog(u"20"_s, u"c20.jpg"_s), catalog(u"30"_s)})
        bad.addCatalog(c);
    // The tests sign in with "secreto" on fixture A and switch to this folder afterwards, so the
    // running session is the one that gets refused.
    bad.addAccount({u"ana"_s, u"otra"_s, u"IDX-A"_s, u"0"_s, u"0"_s, {u"30"_s, u"10"_s, u"20"_s}, {}});
    QVERIFY(bad.write());
    // ... or the account's session is held by another device
    SyncFixture busy(m_fixtureBusy.path());
    for (const auto &c : {catalog(u"10"_s, u"c10.jpg"_s), catalog(u"20"_s, u"c20.jpg"_s), catalog(u"30"_s)})
        busy.addCatalog(c);
    busy.addAccount({u"ana"_s, u"secreto"_s, u"IDX-A"_s, u"0"_s, u"0"_s, {u"30"_s, u"10"_s, u"20"_s}, u"OTHER"_s});
    QVERIFY(busy.write());
    LoginView::setOfflineWaitForTests(50);
    // Stands in for quitting, so that the menu entry can be triggered and counted while the test
    // process goes on.
    HomeView::setQuitForTests([this] { ++m_quits; });
}

// Puts the global state back to a known start, since Public and the registries are shared by all
// tests in the process. The player state comes first because the application folder used for the
// covers is taken from it.
void TestHomeView::init()
{
    m_folders = std::make_unique<PlayerState>();
    Public::loadTheme(std::make_unique<QzmTheme>(std::make_unique<StartModeLoginFake>()));
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    // The popup sizes checked in aboutBox() and facebookEntry() are those of this size class.
    Public::currentSize = Public::MEDIUM.get();
    Public::appVersion = u"2.5.1"_s;
    // the application folder ships the fallback covers
    const QString images = QDir(m_folders->folders().applicationFolder()).filePath(u"images"_s);
    QDir().mkpath(images);
    // QFile::copy reports failure by its return value, which is not looked at here; a cover that
    // did not arrive shows up later in the hasPicture() checks.
    for (const QString &f : {u"defaultCover_H.jpg"_s, u"defaultCover_V.jpg"_s})
        QFile::copy(QStringLiteral(QZM_BIN_DIR "/images/") + f, QDir(images).filePath(f));
    auto stage = std::make_unique<platform::StageFake>();
    // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    registerStartViews();
    // The counter is static and would otherwise carry over from the previous test;
    // failedStructureBuildLeavesTheList() expects it to be exactly 0.
    ViewerProbe::pushes = 0;
    // Both viewer names create a probe, so a launch can run up to the push of its view without a
    // real catalog being displayed.
    ViewNavigator::registerView(HomeView::CATALOG_VIEW, [] { return new ViewerProbe; });
    ViewNavigator::registerView(HomeView::DOCUMENT_VIEW, [] { return new ViewerProbe; });
    m_quits = 0;
}

// The window goes first, so its views are destroyed while the server and the folders they work
// with still exist. Emptying m_server also makes the next start() begin again with fixture A.
void TestHomeView::cleanup()
{
    m_window.reset();
    m_nav = nullptr;
    m_server.reset();
    m_folders.reset();
}

// Serves one fixture folder and makes it the built-in server of the configuration. Call it before
// start() to use other fixtures than A; to change them during a session use switchFixtures(),
// which leaves the configuration and the signed-in state alone.
void TestHomeView::startServer(const QString &dir)
{
    m_server = std::make_unique<CatalogServer>(dir);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(m_server->port()));
}

// Signs in the way a user does and returns the home view, or null when the login view is not there
// or no home view appears within ten seconds. Callers check the result before using it.
HomeView *TestHomeView::start(const QString &user, const QString &password)
{
    // Keeps a server that the test started itself, as sampleAccountListScrolls() does.
    if (!m_server)
        startServer(m_fixtureA.path());
    m_nav = makePlayerWindow(m_window);
    m_nav->pushView(LoginView::NAME);
    auto *login = qobject_cast<LoginView *>(m_nav->activeView());
    if (!login)
        return nullptr;
    login->terminal()->setText(user);
    login->pass()->setText(password);
    login->serverButton()->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice by the
    // user, so the signal is sent by hand to let the login view react to it.
    emit login->serverButton()->activated(0);
    QTest::mouseClick(login->asignar(), Qt::LeftButton);
    // Signing in goes through the server and the event loop; home() turns non-null when the login
    // has put the home view on top.
    if (!QTest::qWaitFor([this] { return home() != nullptr; }, 10000))
        return nullptr;
    HomeView *v = home();
    // Shortens the launch steps for this view. A home view created by a later sign-in does not get
    // these values, and tests that must act while "Launching Content" is showing raise launchDelay
    // again.
    v->launchDelay = 20;
    v->launcher()->stepDelay = 20;
    v->launcher()->fadeDuration = 10;
    return v;
}

// Finds the card of the first entry with this name, or returns null when there is none. Because
// other calls scroll the list, ask for a card again after moving to another row instead of
// assuming that it is still in view.
CatalogItemRenderer *TestHomeView::rendererOf(HomeView *v, const QString &name) const
{
    // only the rows in view have a card: the list is brought to the catalog's row first
    for (qsizetype row = 0; row < Public::catalogsArr.size(); ++row) {
        if (Public::catalogsArr.at(row)->nombre() != name)
            continue;
        v->list()->scrollToRow(int(row));
        CatalogItemRenderer *r = v->list()->rendererAt(int(row));
        // The card must show the very object in the list; one that still holds another entry
        // counts as not found.
        return r && r->card()->catalog() == Public::catalogsArr.at(row) ? r : nullptr;
    }
    return nullptr;
}

// Leaves the named catalog synchronised, which opening, removing and updating it require. A failed
// check returns to the calling test without stopping it.
void TestHomeView::download(HomeView *v, const QString &name)
{
    CatalogItemRenderer *r = rendererOf(v, name);
    QVERIFY(r);
    click(r->card()->syncSingleCatalog());
    QTRY_VERIFY_WITH_TIMEOUT(r->card()->catalog()->sincronizado(), 10000);
    // The catalog's flag can turn before the popup has closed. Returning at the flag alone would
    // leave the popup in the way of the caller's next click.
    QTRY_VERIFY(!v->mPopUp());
}

void TestHomeView::shot(const QString &file)
{
    QVERIFY(m_window);
    QVERIFY(saveScreenshot(m_window.get(), file));
}

// Covers the state right after sign-in: the bar and the updates checker are running, the cards are
// sorted, a cover is missing for one catalog and no catalog has been downloaded.
void TestHomeView::signInShowsCardsWithCoverFallbacks()
{
    HomeView *v = start();
    QVERIFY(v);
    QVERIFY(Public::everLogued);
    QVERIFY(m_nav->isActionBarVisible());
    QVERIFY(UpdatesTimerHelper::isRunning());
    // one card per entry, in name order
    QCOMPARE(v->renderers().size(), 3);
    // Read from the labels on the cards, not from the list behind them, so the comparison covers
    // what is displayed.
    QStringList shown;
    for (CatalogItemRenderer *r : v->renderers())
        shown << r->card()->titleLandscape()->text();
    QCOMPARE(shown, QStringList({u"Catalog 10"_s, u"Catalog 20"_s, u"Catalog 30"_s}));
    // a catalog without a cover shows the fallback of its orientation
    ZovCatalog *noCover = rendererOf(v, u"Catalog 30"_s)->card();
    const bool horizontal = noCover->catalog()->orientation() == u"H"_s;
    QCOMPARE(noCover->catalog()->pathContent(), horizontal ? Catalog::DEFAULT_COVER_H : Catalog::DEFAULT_COVER_V);
    // coverImage() takes true for the portrait picture, hence the negation.
    QVERIFY(noCover->coverImage(!horizontal)->hasPicture());
    // not synchronised: only the download control
    QVERIFY(noCover->syncSingleCatalog()->isVisible());
    QVERIFY(!noCover->removeSingleCatalog()->isVisible());
    QVERIFY(!noCover->updateSingleCatalog()->isVisible());
    QVERIFY(v->botonSalir() && v->botonActualizaciones() && v->botonSettings());
    shot(u"home-cards.png"_s);
    // the cards follow single entries of the list
    auto *extra = new Catalog;
    extra->setNombre(u"Catalog 99"_s);
    Public::catalogsArr.append(extra);
    QCOMPARE(v->renderers().size(), 4);
    // An appended entry goes to the end of the list without a new sort, so its card is the last
    // one.
    QCOMPARE(v->renderers().last()->card()->catalog(), extra);
    QVERIFY(Public::catalogsArr.removeOne(extra));
    QCOMPARE(v->renderers().size(), 3);
    QVERIFY(!rendererOf(v, u"Catalog 99"_s));
}

void TestHomeView::sampleAccountListScrolls()
{
    // Comes before start(), which would otherwise serve fixture A. The sample account has 11
    // catalogs, enough to need scrolling.
    startServer(CatalogServer::sampleFixtures());
    HomeView *v = start(u"demo"_s, u"demo"_s);
    QVERIFY(v);
    QCOMPARE(Public::catalogsArr.size(), 11);
    // cards only for the rows in view
    QTRY_VERIFY(v->list()->verticalScrollBar()->maximum() > 0);
    QVERIFY(!v->renderers().isEmpty());
    QVERIFY(v->renderers().size() < 11);
    // the generated catalog without a cover
    ZovCatalog *card = rendererOf(v, u"Novedades sin portada"_s)->card();
    QCOMPARE(card->catalog()->pathContent(), Catalog::DEFAULT_COVER_H);
    QVERIFY(card->coverImage(false)->hasPicture());
    // a cover of the server
    ZovCatalog *spring = rendererOf(v, u"Colección Primavera"_s)->card();
    // A file URL shows that the cover was stored locally and that the card is not using one of the
    // default covers.
    QVERIFY(spring->catalog()->pathContent().startsWith(u"file:"_s));
    QVERIFY(spring->coverImage(false)->hasPicture());
    shot(u"home-sample.png"_s);
}

// Follows one catalog through its whole life on the home view: tap to download, progress, tap to
// open, the viewer on top, and the way back.
void TestHomeView::downloadWithProgressThenOpenAndComeBack()
{
    HomeView *v = start();
    QVERIFY(v);
    // the second page comes slowly, so that the popup can be seen at work
    QVERIFY(m_server->addFault(u"p10b.jpg"_s, u"delay"_s, 600, 1));
    ZovCatalog *card = rendererOf(v, u"Catalog 10"_s)->card();
    // a cover tap on a catalog that is not synchronised downloads it
    click(card->coverFrame());
    QVERIFY(v->mPopUp());
    QCOMPARE(v->mPopUp()->tittle(), u"Downloading Content"_s);
    // The spy and the percentage list are attached before the first wait below runs the event
    // loop, so that early changes are not missed.
    QSignalSpy files(v->mPopUp(), &DownloadCatalogPopUp::totalArchivosDescargadosChanged);
    QList<double> percents;
    connect(v->mPopUp(), &DownloadCatalogPopUp::porcentajeDescargadoChanged, this,
            [&percents, p = v->mPopUp()] { percents << p->porcentajeDescargado(); });
    // The popup is asked for again at each try, since it belongs to the view and may be gone by
    // then.
    QTRY_VERIFY(v->mPopUp() && v->mPopUp()->cantidadDescargasVisible());
    QTRY_VERIFY_WITH_TIMEOUT(files.count() >= 1, 5000);
    QVERIFY(v->mPopUp()->downloadProgress()->isVisible());
    // Catalog 10 has two pages, so a total of three or more means that files besides the pages are
    // counted too.
    QVERIFY(v->mPopUp()->totalArchivosPorDescargar() >= 3);
    shot(u"home-download.png"_s);
    QTRY_VERIFY_WITH_TIMEOUT(card->catalog()->sincronizado(), 10000);
    QTRY_VERIFY(!v->mPopUp());
    // the figures moved: a transfer was seen part-way
    QVERIFY2(std::any_of(percents.cbegin(), percents.cend(), [](double p) { return p > 0 && p < 100; }),
             qPrintable(QString::number(percents.size())));
    QVERIFY(!v->syncHelper());
    // synchronised: remove offered, download no longer
    QVERIFY(card->removeSingleCatalog()->isVisible());
    QVERIFY(!card->syncSingleCatalog()->isVisible());

    // open: check, "Launching Content", building, push of the catalog view
    click(card->coverFrame());
    // Checked without waiting: the view marks itself as launching in the same turn as the tap.
    QVERIFY(v->launching());
    QCOMPARE(Public::catalogCurrent.get(), card->catalog());
    QTRY_COMPARE(v->mPopUp() ? v->mPopUp()->tittle() : QString(), u"Launching Content"_s);
    // a second open request while the launch runs is ignored
    click(rendererOf(v, u"Catalog 20"_s)->card()->coverFrame());
    QCOMPARE(Public::catalogCurrent.get(), card->catalog());
    QTRY_VERIFY(v->cPopUp());
    QCOMPARE(v->cPopUp()->tittle(), u"Building Content"_s);
    QCOMPARE(v->cPopUp()->size(), QSize(434, 247));
    QTRY_COMPARE(m_nav->activeViewName(), HomeView::CATALOG_VIEW);
    QVERIFY(!v->launching());
    // The view has been faded out for the launch and stays transparent under the viewer; coming
    // back has to undo this.
    QCOMPARE(v->alpha(), 0.0);
    QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_LANDSCAPE);
    QVERIFY(!Public::buildingCatalogPopUp);

    // back: the view and the bar fade in, the stage turns freely again
    m_nav->popView();
    QCOMPARE(m_nav->activeView(), v);
    // The fade in is animated, so full opacity is waited for; the lock is compared after it.
    QTRY_COMPARE(v->alpha(), 1.0);
    QVERIFY(!v->fullScreen());
    QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_ANY);
}

void TestHomeView::openOfUnsyncedCatalogDoesNothing()
{
    HomeView *v = start();
    QVERIFY(v);
    ZovCatalog *card = rendererOf(v, u"Catalog 20"_s)->card();
    // Sent straight to the card's listeners because a cover tap would not do: for a catalog that
    // is not synchronised the card turns the tap into a download request. This way the view's own
    // refusal is put to the test.
    BubblingEvent play(Constants::CATALOG_PLAY_REQUEST, {}, true);
    EventListeners::dispatch(card, play);
    QVERIFY(!v->launching());
    QVERIFY(!v->mPopUp());
    // A refused open must not leave the catalog behind as the current one either.
    QVERIFY(!Public::catalogCurrent.get());
}

void TestHomeView::cancelAfterLaunchingContentHasNoEffect()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    // Keeps the popup up long enough to be clicked; with the 20 set by start() the launch could
    // move on first.
    v->launchDelay = 200;
    click(rendererOf(v, u"Catalog 10"_s)->card()->coverFrame());
    QTRY_COMPARE(v->mPopUp() ? v->mPopUp()->tittle() : QString(), u"Launching Content"_s);
    click(v->mPopUp()->cancelButton());
    // The cancel button closes nothing that matters at this stage: the launch stays marked as
    // running and the viewer is still pushed.
    QVERIFY(v->launching());
    QTRY_COMPARE(m_nav->activeViewName(), HomeView::CATALOG_VIEW);
}

void TestHomeView::failedStructureBuildLeavesTheList()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    // Taken after the download and before the launch, so a list altered by the failed build would
    // be noticed.
    const QStringList before = names();
    // Opens a gap between the check of the catalog, which must still succeed, and the build, which
    // must fail. The file is overwritten inside that gap.
    v->launchDelay = 150;
    click(rendererOf(v, u"Catalog 10"_s)->card()->coverFrame());
    QTRY_COMPARE(v->mPopUp() ? v->mPopUp()->tittle() : QString(), u"Launching Content"_s);
    // the stored rows become unreadable before the build
    const QString db = QDir(Configuracion::getPathAbsoluto()).filePath(u"Contents.sql"_s);
    QVERIFY(writeFileBytes(db, QByteArray(4096, 'x')));
    QTRY_VERIFY(v->alertPopUp());
    QCOMPARE(alertText(v->alertPopUp()), u"The catalog could not be opened."_s);
    QVERIFY(!v->cPopUp());
    QVERIFY(!Public::buildingCatalogPopUp);
    QVERIFY(!v->launching());
    QCOMPARE(m_nav->activeView(), v);
    // No viewer may have been pushed, not even one that was closed again at once.
    QCOMPARE(ViewerProbe::pushes, 0);
    QCOMPARE(names(), before);
    // The launch may already have faded the view out, so a failure has to bring it back to full
    // opacity; otherwise the user would face an empty window.
    QTRY_COMPARE(v->alpha(), 1.0);
    click(v->alertPopUp()->cancelButton());
    QVERIFY(!v->alertPopUp());
}

void TestHomeView::boundedOrientationWait()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    // a device that never turns: the landscape catalog waits on a portrait view
    Public::DEVICE_OS = Public::OS_ANDROID.get();
    m_stage->canTurn = true;
    v->launcher()->orientationWaitLimit = 150;
    // 600 by 900 is taller than wide, which the view reports as "V", while the catalog wants
    // landscape. The fake stage accepts the lock but the window keeps its shape, so the wait can
    // end by its limit alone.
    m_nav->setGeometry(0, 40, 600, 900);
    QCOMPARE(v->getActualOrientation(), u"V"_s);
    QElapsedTimer clock;
    // Started before the tap, so the time measured includes the launch delay as well. It is
    // therefore a lower bound: less than 150 ms would mean that the wait was cut short or skipped.
    clock.start();
    click(rendererOf(v, u"Catalog 10"_s)->card()->coverFrame());
    QTRY_VERIFY(v->isOrientationWaitRunning());
    // Building must not begin while the device is still expected to turn.
    QVERIFY(!v->cPopUp());
    QTRY_COMPARE(m_nav->activeViewName(), HomeView::CATALOG_VIEW);
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(!v->isOrientationWaitRunning());
}

void TestHomeView::refreshMergesServerChanges()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    // A plain pointer is enough for the entry that must survive; the one that goes away is held by
    // a QPointer, which turns null when the object is deleted.
    Catalog *ten = rendererOf(v, u"Catalog 10"_s)->card()->catalog();
    QPointer<Catalog> twenty = rendererOf(v, u"Catalog 20"_s)->card()->catalog();
    QVERIFY(m_server->switchFixtures(m_fixtureB.path()));
    click(v->botonActualizaciones());
    QVERIFY(v->uPopUp());
    QCOMPARE(v->uPopUp()->tittle(), u"Looking for Updates"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!v->uPopUp(), 10000);
    QCOMPARE(names(), QStringList({u"Catalog 10"_s, u"Catalog 30"_s, u"Catalog 40"_s}));
    QCOMPARE(v->renderers().size(), 3);
    // the entry that stays is the same object, now with the server's update flag
    QCOMPARE(Public::catalogsArr.get().first(), ten);
    // The refresh sets the update flag without discarding the download: the stored copy is still
    // usable although its signature "F10" is behind the server's "F10-2".
    QVERIFY(ten->sincronizado());
    QVERIFY(ten->actualizaciones());
    QVERIFY(rendererOf(v, u"Catalog 10"_s)->card()->updateSingleCatalog()->isVisible());
    // The object may be deleted in a later turn of the event loop, after the list has already
    // dropped it.
    QTRY_VERIFY(!twenty);
    // The new index signature must be stored, or the updates checker would go on comparing the
    // server with "IDX-A" and report the same changes again.
    QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-B"_s);
}

// Every row starts from the same list, B with scheduler 2 and C with scheduler 3, and gives the
// rows read from the store. Entries are matched by scheduler, not by name.
void TestHomeView::mergeTable_data()
{
    QTest::addColumn<QStringList>("rows");     // "scheduler:name:sync:orientation"
    QTest::addColumn<QStringList>("expected"); // names in list order
    QTest::addColumn<bool>("sameFirst");       // the first old entry stays as the same object

    // An empty read is not taken as the removal of every catalog: B and C both stay.
    QTest::newRow("empty read keeps the list") << QStringList() << QStringList({u"B"_s, u"C"_s}) << true;
    QTest::newRow("removed") << QStringList({u"3:C:0:H"_s}) << QStringList({u"C"_s}) << false;
    // Scheduler 2 comes back under the name A, so B's object is kept and renamed, not replaced.
    QTest::newRow("changed and renamed") << QStringList({u"2:A:1:V"_s, u"3:C:0:H"_s}) << QStringList({u"A"_s, u"C"_s})
                                         << true;
    // The rows arrive in the order 4, 3, 2, 1 and the list must end up sorted by name, with the
    // existing B and C between the two new entries.
    QTest::newRow("added and sorted") << QStringList({u"4:D:0:H"_s, u"3:C:0:H"_s, u"2:B:0:H"_s, u"1:Aa:0:H"_s})
                                      << QStringList({u"Aa"_s, u"B"_s, u"C"_s, u"D"_s}) << true;
}

void TestHomeView::mergeTable()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QFETCH(bool, sameFirst);
    // Turns a short spec into a row as the store would return it. "2:A:1:V" becomes scheduler 2,
    // unique id "U2", synchronised, with the name A and the orientation V inside the ROW markup.
    auto row = [](const QString &spec) {
        const QStringList f = spec.split(u':');
        QVariantMap r;
        r[u"IDSCHEDULER"_s] = f[0].toInt(); // numeric column against the text field
        r[u"IDUNIVOCO"_s] = u"U"_s + f[0];
        r[u"CATALOGID"_s] = u"new"_s;
        r[u"SINCRONIZADO"_s] = f[2] == u"1"_s;
        r[u"ACTUALIZACIONES"_s] = false;
        r[u"FIRMA"_s] = u"NEW"_s;
        // Name and orientation have no column of their own; they travel as the attributes TEXTO6
        // and TEXTO8.
        r[u"ROW"_s] = u"<row TEXTO6=\"%1\" TEXTO7=\"d\" TEXTO8=\"%2\" FILENAME=\"\"/>"_s.arg(f[1], f[3]);
        return r;
    };
    QList<Catalog *> old;
    for (auto [sched, name] : {std::pair{u"2"_s, u"B"_s}, std::pair{u"3"_s, u"C"_s}}) {
        auto *c = new Catalog(this);
        c->setIdScheduler(sched);
        c->setNombre(name);
        c->setOrientation(u"H"_s);
        // "old" and "OLD" here against "new" and "NEW" in the rows make it visible which side wins
        // for an entry that stays.
        c->setIdCatalogo(u"old"_s);
        c->setFirmaCatalogo(u"OLD"_s);
        c->setNotShare(true);
        old << c;
    }
    Public::catalogsArr = old;
    QVariantList read;
    for (const QString &r : rows)
        read << row(r);
    HomeView::mergeCatalogs(read);
    QCOMPARE(names(), expected);
    Catalog *b = old.first();
    // In the "removed" case the merge may have deleted this object, so its fields are read after
    // the list is found to contain it. The search compares addresses and does not touch the
    // object.
    if (sameFirst && !rows.isEmpty() && Public::catalogsArr.get().contains(b)) {
        // an entry that stays keeps its ids, signature, orientation and switches
        QCOMPARE(b->idCatalogo(), u"old"_s);
        QCOMPARE(b->firmaCatalogo(), u"OLD"_s);
        // In "changed and renamed" the row says V, yet the entry keeps H: the name follows the
        // server while the orientation does not.
        QCOMPARE(b->orientation(), u"H"_s);
        QVERIFY(b->notShare());
    }
    QCOMPARE(Public::catalogsArr.get().contains(b), sameFirst);
    // The list is global, so it is emptied to keep these entries out of the tests that follow.
    Public::catalogsArr = QList<Catalog *>();
}

void TestHomeView::removeKeepsTheCard()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    ZovCatalog *card = rendererOf(v, u"Catalog 10"_s)->card();
    Catalog *c = card->catalog();
    click(card->removeSingleCatalog());
    QTRY_VERIFY(!v->mPopUp());
    // Removing deletes the stored content, not the entry: both flags are cleared and the catalog
    // can be downloaded again from the same card.
    QVERIFY(!c->sincronizado());
    QVERIFY(!c->actualizaciones());
    QCOMPARE(rendererOf(v, u"Catalog 10"_s)->card(), card);
    QVERIFY(card->syncSingleCatalog()->isVisible());
    // a cover tap now downloads again
    click(card->coverFrame());
    QVERIFY(v->mPopUp());
    QCOMPARE(v->mPopUp()->tittle(), u"Downloading Content"_s);
    click(v->mPopUp()->cancelButton());
    // Checked without waiting: cancelling has to close the popup and drop its helper in the same
    // turn, so that another task can start at once.
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
}

void TestHomeView::signOutReturnsToLogin()
{
    HomeView *v = start();
    QVERIFY(v);
    // Turns null when the view is deleted, which is how the test sees that signing out disposes of
    // the old home view and does not just hide it.
    QPointer<HomeView> guard(v);
    click(v->botonSettings());
    QTRY_VERIFY(v->settingsCallout()->isOpen());
    click(v->settingsCallout()->botonLogOut());
    QVERIFY(!v->settingsCallout()->isOpen());
    QVERIFY(v->uPopUp());
    QCOMPARE(v->uPopUp()->tittle(), u"Logging Out"_s);
    // A sign-out under way offers no way to stop it; the button appears when the popup turns into
    // an alert, as errorAlerts() checks.
    QVERIFY(!v->uPopUp()->cancelButton()->isVisible());
    QTRY_COMPARE(m_nav->activeViewName(), LoginView::NAME);
    QTRY_VERIFY(!guard);
    QCOMPARE(Configuracion::getTerminal(), QString());
}

void TestHomeView::updatePulse()
{
    HomeView *v = start();
    QVERIFY(v);
    // Plays the part of the updates checker by putting its event on the bus, so the test controls
    // the signature and does not wait for the timer.
    auto tick = [](const QString &firma) {
        UpdatesTimerEvent e(UpdatesTimerEvent::UPDATES_TIMER_EVENT, firma);
        StaticEventDispatcher::dispatchEvent(e);
    };
    // "-1" leaves the pulse as it is: here it does not start one, and further down it does not
    // stop the one that is running.
    tick(u"-1"_s);
    QVERIFY(!v->isUpdatePulsePlaying());
    tick(Configuracion::getFirmaServicio());
    QVERIFY(!v->isUpdatePulsePlaying());
    // Any signature that differs from the stored one starts the pulse; the two are compared for
    // equality, so this need not be a later value.
    tick(u"IDX-NEWER"_s);
    QVERIFY(v->isUpdatePulsePlaying());
    // Waits for a visible glow, so that the fade out below starts from a value above zero.
    QTRY_VERIFY(v->glowUpdatesAlpha() > 0.2);
    tick(u"-1"_s);
    QVERIFY(v->isUpdatePulsePlaying());
    // the stored signature fades the pulse out from where it stands
    tick(Configuracion::getFirmaServicio());
    QVERIFY(!v->isUpdatePulsePlaying());
    QTRY_COMPARE(v->glowUpdatesAlpha(), 0.0);
    // a successful refresh also ends it
    tick(u"IDX-NEWER"_s);
    QVERIFY(v->isUpdatePulsePlaying());
    click(v->botonActualizaciones());
    QTRY_VERIFY_WITH_TIMEOUT(!v->uPopUp(), 10000);
    QVERIFY(!v->isUpdatePulsePlaying());
}

// Crosses three operations with three failures, nine rows, and adds one for the check before
// opening. The texts are the same whichever operation fails; the session held elsewhere differs by
// its OK button and by sending the user back to the login.
void TestHomeView::errorAlerts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fixture"); // 0 unreachable, 1 password refused, 2 session elsewhere
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("backHome");

    for (const QString &op : {u"download"_s, u"refresh"_s, u"logout"_s}) {
        QTest::addRow("%s connection", qPrintable(op))
            << op << 0 << u"Connection Error. Please retry."_s << u"Cancel"_s << false;
        QTest::addRow("%s credentials", qPrintable(op)) << op << 1 << u"Invalid Credentials!"_s << u"Cancel"_s << false;
        QTest::addRow("%s session", qPrintable(op))
            << op << 2 << u"The account is being used in another device!"_s << u"OK"_s << true;
    }
    // Fixture 3 matches no branch in errorAlerts(), so the server stays healthy and the failure
    // comes from the local file.
    QTest::newRow("open check") << u"open"_s << 3 << u"Error Checking Catalog!"_s << u"Cancel"_s << false;
}

void TestHomeView::errorAlerts()
{
    QFETCH(QString, operation);
    QFETCH(int, fixture);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(bool, backHome);
    HomeView *v = start();
    QVERIFY(v);
    QPointer<HomeView> guard(v);
    // Opening needs a synchronised catalog, so the download comes before the damage to the file.
    if (operation == u"open"_s) {
        download(v, u"Catalog 10"_s);
        // the check cannot read the stored rows
        const QString db = QDir(Configuracion::getPathAbsoluto()).filePath(u"Contents.sql"_s);
        QVERIFY(writeFileBytes(db, QByteArray(4096, 'x')));
    }
    // The failure is set up after the sign-in, which needs a working server.
    if (fixture == 0)
        QVERIFY(m_server->addFault(u"messagebroker"_s, u"status"_s, 500, -1));
    else if (fixture == 1)
        QVERIFY(m_server->switchFixtures(m_fixtureBad.path()));
    else if (fixture == 2)
        QVERIFY(m_server->switchFixtures(m_fixtureBusy.path()));

    // The same popup that showed the progress turns into the alert, so the pointer taken after the
    // click stays the one to watch.
    DownloadCatalogPopUp *popup = nullptr;
    if (operation == u"download"_s) {
        click(rendererOf(v, u"Catalog 20"_s)->card()->syncSingleCatalog());
        popup = v->mPopUp();
    } else if (operation == u"refresh"_s) {
        click(v->botonActualizaciones());
        popup = v->uPopUp();
    } else if (operation == u"logout"_s) {
        click(v->botonSettings());
        click(v->settingsCallout()->botonLogOut());
        popup = v->uPopUp();
    } else {
        click(rendererOf(v, u"Catalog 10"_s)->card()->coverFrame());
        popup = v->mPopUp();
    }
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isAlertMode(), 30000);
    QCOMPARE(alertText(popup), text);
    QVERIFY(popup->cancelButton()->isVisible());
    QCOMPARE(popup->cancelButton()->text(), button);
    // Decided when the alert appears and acted on when the user dismisses it, as the checks after
    // the click show.
    QCOMPARE(v->forceBackHome(), backHome);
    click(popup->cancelButton());
    QVERIFY(!v->mPopUp() && !v->uPopUp());
    QVERIFY(!v->launching());
    // When the session is lost the view itself is deleted, so it is watched through the guard and
    // no longer used. In the other cases it stays, and no helper may be left, or the next
    // operation would find one still running.
    if (backHome) {
        QTRY_COMPARE(m_nav->activeViewName(), LoginView::NAME);
        QTRY_VERIFY(!guard);
    } else {
        QCOMPARE(m_nav->activeView(), v);
        QVERIFY(!v->syncHelper() && !v->indexHelper() && !v->checkerHelper());
    }
}

// Lists the requests each control sends, in order. The full-screen option sends two, and the
// full-screen request has to come before the play request so that the viewer opens in the right
// mode.
void TestHomeView::cardRules_data()
{
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("cover, not synchronised") << false << u"cover"_s << QStringList({Constants::CATALOG_SYNC_REQUEST});
    QTest::newRow("cover, synchronised") << true << u"cover"_s << QStringList({Constants::CATALOG_PLAY_REQUEST});
    QTest::newRow("download") << false << u"sync"_s << QStringList({Constants::CATALOG_SYNC_REQUEST});
    QTest::newRow("update") << true << u"update"_s << QStringList({Constants::CATALOG_SYNC_REQUEST});
    QTest::newRow("remove") << true << u"remove"_s << QStringList({Constants::CATALOG_DELETE_REQUEST});
    QTest::newRow("in window") << true << u"inWindow"_s << QStringList({Constants::CATALOG_PLAY_REQUEST});
    QTest::newRow("full screen") << true << u"inFullscreen"_s
                                 << QStringList(
                                        {Constants::CATALOG_FULLSCREEN_REQUEST, Constants::CATALOG_PLAY_REQUEST});
}

void TestHomeView::cardRules()
{
    QFETCH(bool, synced);
    QFETCH(QString, control);
    QFETCH(QStringList, requests);
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    QWidget host;
    host.resize(900, 260);
    auto *renderer = new CatalogItemRenderer(&host);
    renderer->resize(900, 240);
    Catalog c;
    c.setNombre(u"Card"_s);
    c.setOrientation(u"H"_s);
    c.setSincronizado(synced);
    // The update control needs this flag to be visible, and click() refuses hidden widgets.
    c.setActualizaciones(synced);
    renderer->setData(&c);
    host.show();
    QStringList heard;
    for (const QString &type : {Constants::CATALOG_SYNC_REQUEST, Constants::CATALOG_PLAY_REQUEST,
                                Constants::CATALOG_DELETE_REQUEST, Constants::CATALOG_FULLSCREEN_REQUEST})
        EventListeners::listen(&host, type, this, [&heard](BubblingEvent &e) {
            heard << e.type();
            QVERIFY(qobject_cast<ZovCatalog *>(e.target()));
            e.accept();
        });
    ZovCatalog *card = renderer->card();
    QCOMPARE(card->catalog(), &c);
    if (control == u"cover"_s) {
        click(card->coverFrame());
    } else if (control == u"sync"_s) {
        click(card->syncSingleCatalog());
    } else if (control == u"update"_s) {
        click(card->updateSingleCatalog());
    } else if (control == u"remove"_s) {
        click(card->removeSingleCatalog());
    } else {
        QEvent enter(QEvent::Enter);
        // The play options appear while the pointer is over the cover. The event is sent by hand
        // because the test moves no real pointer.
        QCoreApplication::sendEvent(card->coverFrame(), &enter);
        QWidget *option = control == u"inWindow"_s ? card->inWindow(false) : card->inFullscreen(false);
        QTRY_VERIFY(option->isVisible());
        // on pointer down, without waiting for the release
        QTest::mousePress(option, Qt::LeftButton, {}, option->rect().center());
    }
    QCOMPARE(heard, requests);
    // a renderer given something that is not a catalog shows nothing and sends nothing
    heard.clear();
    QObject other;
    // The same card is reused for the new data, so the previous catalog must be cleared from it;
    // otherwise the tap would send a request for the old entry.
    renderer->setData(&other);
    QVERIFY(!card->catalog());
    click(card->coverFrame());
    QVERIFY(heard.isEmpty());
}

// The overlay needs a desktop and a synchronised catalog; the orientation merely picks which of
// the two is shown. An empty orientation counts as portrait.
void TestHomeView::desktopOverlay_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("shown"); // "", "H" or "V"

    QTest::newRow("desktop synced landscape") << u"OS_DESKTOP"_s << true << u"H"_s << u"H"_s;
    QTest::newRow("desktop synced portrait") << u"OS_DESKTOP"_s << true << u"V"_s << u"V"_s;
    QTest::newRow("desktop synced no orientation") << u"OS_DESKTOP"_s << true << u""_s << u"V"_s;
    QTest::newRow("desktop not synced") << u"OS_DESKTOP"_s << false << u"H"_s << u""_s;
    QTest::newRow("android synced") << u"OS_ANDROID"_s << true << u"H"_s << u""_s;
    QTest::newRow("ios synced") << u"OS_MAC"_s << true << u"V"_s << u""_s;
}

void TestHomeView::desktopOverlay()
{
    QFETCH(QString, device);
    QFETCH(bool, synced);
    QFETCH(QString, orientation);
    QFETCH(QString, shown);
    Public::DEVICE_OS = device;
    ZovCatalog card;
    Catalog c;
    c.setOrientation(orientation);
    c.setSincronizado(synced);
    card.setCatalog(&c);
    card.resize(900, 240);
    card.show();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(card.coverFrame(), &enter);
    QCOMPARE(card.desktopOptions()->isVisible(), shown == u"H"_s);
    QCOMPARE(card.desktopOptionsVertical()->isVisible(), shown == u"V"_s);
    // Exactly "H" selects the landscape frame; any other value, the empty one included, selects
    // the portrait frame.
    QCOMPARE(card.coverFrame(), orientation == u"H"_s ? card.imgHor() : card.imgVer());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card.coverFrame(), &leave);
    QVERIFY(!card.desktopOptions()->isVisible());
    QVERIFY(!card.desktopOptionsVertical()->isVisible());
}

// The log-out entry is missing with auto-login, and the Facebook entry is missing on Android or
// when sharing is forbidden. The two flags are independent of each other.
void TestHomeView::calloutFlags_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("notShare");
    QTest::addColumn<bool>("logout");
    QTest::addColumn<bool>("facebook");

    QTest::newRow("login desktop") << Constants::STARTMODE_LOGIN << u"OS_DESKTOP"_s << u"0"_s << true << true;
    QTest::newRow("auto-login") << Constants::STARTMODE_AUTOLOGIN << u"OS_DESKTOP"_s << u"0"_s << false << true;
    QTest::newRow("single catalog") << Constants::STARTMODE_CATALOG << u"OS_MAC"_s << u"0"_s << true << true;
    QTest::newRow("android") << Constants::STARTMODE_LOGIN << u"OS_ANDROID"_s << u"0"_s << true << false;
    QTest::newRow("sharing forbidden") << Constants::STARTMODE_LOGIN << u"OS_DESKTOP"_s << u"1"_s << true << false;
}

void TestHomeView::calloutFlags()
{
    QFETCH(QString, access);
    QFETCH(QString, device);
    QFETCH(QString, notShare);
    QFETCH(bool, logout);
    QFETCH(bool, facebook);
    Public::tipoAcceso = access;
    Public::DEVICE_OS = device;
    // Set before the callout is first opened, because that is when it reads the switch.
    Configuracion::setNotShare(notShare);
    QWidget window;
    window.resize(600, 400);
    auto *anchor = new QPushButton(u"settings"_s, &window);
    anchor->setGeometry(500, 10, 60, 30);
    window.show();
    // Declared after the window, so it is destroyed first and the window does not try to delete an
    // object on the stack.
    SettingsCallout callout(&window);
    QStringList heard;
    connect(&callout, &SettingsCallout::entryClicked, this, [&heard](const QString &t) { heard << t; });
    // the entries' events stay on the callout
    bool bubbled = false;
    // A listener on the parent would hear the event if it bubbled past the callout; the view is
    // meant to learn of it through entryClicked() instead.
    EventListeners::listen(&window, SettingsCallout::ABOUT_CLICK, this,
                           [&bubbled](BubblingEvent &) { bubbled = true; });
    callout.open(anchor);
    QCOMPARE(callout.botonLogOut()->isVisible(), logout);
    QCOMPARE(callout.botonFacebook()->isVisible(), facebook);
    QVERIFY(callout.botonAbout()->isVisible());
    click(callout.botonAbout());
    QCOMPARE(heard, QStringList({SettingsCallout::ABOUT_CLICK}));
    QVERIFY(!bubbled);
    // the switch read at the first opening holds for the callout's life
    Configuracion::setNotShare(notShare == u"1"_s ? u"0"_s : u"1"_s);
    callout.close();
    callout.open(anchor);
    QCOMPARE(callout.botonFacebook()->isVisible(), facebook);
    // a press outside is reported
    QSignalSpy outside(&callout, &SettingsCallout::mouseDownOutside);
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 300));
    QCOMPARE(outside.count(), 1);
}

void TestHomeView::aboutBox()
{
    HomeView *v = start();
    QVERIFY(v);
    click(v->botonSettings());
    click(v->settingsCallout()->botonAbout());
    QVERIFY(!v->settingsCallout()->isOpen());
    QVERIFY(v->aboutPopUp());
    // "MEDIUM" with scale factors of 1
    QCOMPARE(v->aboutPopUp()->size(), QSize(350, 250));
    QVERIFY(v->aboutPopUp()->aboutLabel()->text().contains(u"2.5.1"_s));
    QVERIFY(v->aboutPopUp()->logoQZMSmall()->hasPicture());
    shot(u"home-about.png"_s);
    // The view lets go of the popup at once while the object may be deleted later, so the first is
    // checked directly and the second is waited for.
    QPointer<AboutPopUp> about = v->aboutPopUp();
    click(about->closeButton());
    QVERIFY(!v->aboutPopUp());
    QTRY_VERIFY(!about);
    // the callout opens again, and a press outside closes it
    click(v->botonSettings());
    QVERIFY(v->settingsCallout()->isOpen());
    QTest::mousePress(v->list()->viewport(), Qt::LeftButton, {}, QPoint(10, 600));
    QVERIFY(!v->settingsCallout()->isOpen());
}

void TestHomeView::facebookEntry()
{
    // The fakes must be installed before the Facebook entry is used, since the popup works with
    // whatever client and web view factory it finds.
    auto client = std::make_unique<platform::FacebookClientFake>();
    platform::FacebookClientFake *fb = client.get();
    platform::FacebookClient::install(std::move(client));
    platform::WebViewFake::installFactory();
    HomeView *v = start();
    QVERIFY(v);
    click(v->botonSettings());
    click(v->settingsCallout()->botonFacebook());
    QVERIFY(!v->settingsCallout()->isOpen());
    QPointer<FacebookSessionPopUp> face = v->facePopUp();
    QVERIFY(face);
    QCOMPARE(face->size(), QSize(350, 250));
    // The client's start-up is answered without a session, and the popup then offers the login
    // button pressed next.
    QVERIFY(fb->answerInit(std::nullopt));
    click(face->loginButton());
    QCOMPARE(platform::WebViewFake::attachedCount(), 1);
    shot(u"home-facebook.png"_s);
    // a press outside the popup: the web view leaves the stage, the popup closes
    PopUpLayer *layer = PopUpLayer::of(m_window.get());
    QVERIFY(layer && layer->veil());
    QTest::mousePress(layer->veil(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!v->facePopUp());
    // The web view is attached to the stage and not drawn inside the popup, so closing the popup
    // has to detach it; otherwise it would stay on top of the home view.
    QCOMPARE(platform::WebViewFake::attachedCount(), 0);
    QTRY_VERIFY(!face);
    // the close request closes it too
    click(v->botonSettings());
    click(v->settingsCallout()->botonFacebook());
    face = v->facePopUp();
    click(face->cancelButton());
    QVERIFY(!v->facePopUp());
    // Removes the fake so that it does not reach the other tests. The pointer fb is not valid
    // after this.
    platform::FacebookClient::install(nullptr);
}

void TestHomeView::viewMenuAndBackKey()
{
    HomeView *v = start();
    QVERIFY(v);
    QStringList labels;
    for (const ViewMenuItem &i : v->viewMenuItems())
        labels << i.label;
    QCOMPARE(labels, QStringList({u"Sync"_s, u"Salir"_s}));
    // the menu key reaches the navigator, which opens the view's menu
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Menu));
    QMenu *menu = m_nav->viewMenu();
    QVERIFY(menu);
    QAction *salir = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == u"Salir"_s)
            salir = a;
    QVERIFY(salir);
    // Reaches the quit hook, so the count rises and the process goes on.
    salir->trigger();
    QCOMPARE(m_quits, 1);
    menu->close();
    // on the desktop the back key leaves the view and the window as they are
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Back));
    QCOMPARE(m_nav->activeView(), v);
    QVERIFY(!(m_window->windowState() & Qt::WindowMinimized));
    // on a device it asks the home-screen bridge
    auto extensions = std::make_unique<platform::NativeExtensionsFake>();
    platform::NativeExtensionsFake *fake = extensions.get();
    platform::NativeExtensions::install(std::move(extensions));
    // The same key now takes the device path: the view stays where it is and the bridge gets a
    // single showHome call.
    Public::DEVICE_OS = Public::OS_ANDROID.get();
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Back));
    QCOMPARE(m_nav->activeView(), v);
    QCOMPARE(fake->calls.size(), 1);
    QCOMPARE(fake->calls.first().function, u"showHome"_s);
    platform::NativeExtensions::install(nullptr);
}

// The Sync menu entry puts a second login view above the home view. After the new sign-in the old
// home view is taken out from the middle of the stack, which leaves login, login, home.
void TestHomeView::newSignInDisposesOldHome()
{
    HomeView *v = start();
    QVERIFY(v);
    QPointer<HomeView> first(v);
    for (const ViewMenuItem &i : v->viewMenuItems())
        if (i.label == u"Sync"_s)
            i.trigger();
    QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
    auto *login = qobject_cast<LoginView *>(m_nav->activeView());
    QVERIFY(login);
    // Typing the password is enough here; the user and the server come from the first sign-in.
    login->pass()->setText(u"secreto"_s);
    QTest::mouseClick(login->asignar(), Qt::LeftButton);
    // Both conditions are needed: home() is null while the login is on top, and the old view must
    // not be mistaken for the new one.
    QTRY_VERIFY(home() && home() != first);
    QTRY_VERIFY(!first);
    QCOMPARE(m_nav->viewNames(), QStringList({LoginView::NAME, LoginView::NAME, HomeView::NAME}));
    // one listener on the bus: the new view's
    HomeView *second = home();
    UpdatesTimerEvent e(UpdatesTimerEvent::UPDATES_TIMER_EVENT, u"IDX-OTHER"_s);
    StaticEventDispatcher::dispatchEvent(e);
    QVERIFY(second->isUpdatePulsePlaying());
}

void TestHomeView::checkerRestartsOnReturn()
{
    HomeView *v = start();
    QVERIFY(v);
    download(v, u"Catalog 10"_s);
    click(rendererOf(v, u"Catalog 10"_s)->card()->coverFrame());
    QTRY_COMPARE(m_nav->activeViewName(), HomeView::CATALOG_VIEW);
    // something stopped the checker meanwhile
    UpdatesTimerHelper::disposeChecker();
    m_nav->popView();
    QVERIFY(UpdatesTimerHelper::isRunning());
}

void TestHomeView::eachTaskKeepsItsListeners_data()
{
    QTest::addColumn<bool>("cancelDownload");
    QTest::newRow("the download is cancelled, the refresh goes on") << true;
    QTest::newRow("the refresh is cancelled, the download goes on") << false;
}

void TestHomeView::eachTaskKeepsItsListeners()
{
    // A download and a refresh at once, each run by its own part over the
    // signed-in view; the user cancels the one on top through its popup and
    // the other's answer is still heard.
    QFETCH(bool, cancelDownload);
    HomeView *v = start();
    QVERIFY(v);
    // Separate task objects over the signed-in view, apart from the ones it owns, so a download
    // and a refresh can overlap. They live on the stack and are gone before cleanup() destroys the
    // view.
    HomeIndexTasks index(v, v->currentState());
    HomeCardRequests cards(v, v->currentState());
    Catalog *thirty = rendererOf(v, u"Catalog 30"_s)->card()->catalog();
    QVERIFY(!thirty->sincronizado());
    const QString file = u"p30a.jpg"_s;
    const QString query = JvtServiceInvoker::QUERY_LIST;
    // Signing in may already have sent this query, so the new request is recognised as one more
    // than the count so far.
    const int queries = requestsFor(*m_server, {}, query);
    if (cancelDownload) {
        // the refresh waits for the server's answer, the download above it for a file
        QVERIFY(m_server->addFault(query, u"hold"_s, 0, 1));
        index.searchUpdates();
        // Waits until the server has the refresh request before the download begins, which fixes
        // the order of the popups: the refresh below, the download on top.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, {}, query), queries + 1, 10000);
        QVERIFY(m_server->addFault(file, u"hold"_s, 0, 1));
        cards.sincronizeCatalogRquestHandler(thirty);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, file), 1, 10000);
        QVERIFY(cards.mPopUp());
        click(cards.mPopUp()->cancelButton());
        QVERIFY(!cards.mPopUp());
        QVERIFY(!cards.syncHelper());
        // Cancelling the download must leave the refresh with its popup and its helper; the answer
        // released next would otherwise find nobody listening.
        QVERIFY(index.uPopUp() && index.indexHelper());
        QVERIFY(m_server->release(query));
        QTRY_VERIFY_WITH_TIMEOUT(!index.uPopUp(), 10000);
        QVERIFY(!index.indexHelper());
        QCOMPARE(names(), QStringList({u"Catalog 10"_s, u"Catalog 20"_s, u"Catalog 30"_s}));
        // The held page never completed the download, so the merge that follows must not show the
        // catalog as synchronised.
        QVERIFY(!thirty->sincronizado());
    } else {
        // the download waits for a file, the refresh above it for the server's answer
        QVERIFY(m_server->addFault(file, u"hold"_s, 0, 1));
        cards.sincronizeCatalogRquestHandler(thirty);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, file), 1, 10000);
        // Counted again at this point because starting the download may have sent the query as
        // well.
        const int before = requestsFor(*m_server, {}, query);
        QVERIFY(m_server->addFault(query, u"hold"_s, 0, 1));
        index.searchUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, {}, query), before + 1, 10000);
        QVERIFY(index.uPopUp());
        click(index.uPopUp()->cancelButton());
        QVERIFY(!index.uPopUp());
        QVERIFY(!index.indexHelper());
        QVERIFY(cards.mPopUp() && cards.syncHelper());
        QVERIFY(m_server->release(file));
        // The released file reaches the download although the refresh above it was cancelled, so
        // cancelling took away the refresh's listeners alone.
        QTRY_VERIFY_WITH_TIMEOUT(thirty->sincronizado(), 10000);
        QTRY_VERIFY(!cards.mPopUp());
        QVERIFY(!cards.syncHelper());
    }
}

// A launch asked for in the same turn of the event loop as the view's fade
// back in ends, before the curtain of that fade has gone, still fades the
// view out and goes on: the order a busy machine gives a tap right after
// coming back. Here a launch fails (there is no catalog) and fades the view
// back in; the next launch is asked for as that fade ends.
void TestHomeView::launchInTheTurnTheViewCameBack()
{
    m_nav = makePlayerWindow(m_window);
    auto *view = new NavigatorView;
    // The factory returns a view that already exists, since the launcher needs the same pointer;
    // it must therefore be run just once.
    m_nav->pushView(u"launching"_s, [view] { return view; });
    auto *launcher = new CatalogLauncher(view, u"MEDIUM"_s);
    launcher->stepDelay = 0;
    launcher->fadeDuration = 20;
    QSignalSpy rotating(launcher, &CatalogLauncher::checkingRotation);
    QSignalSpy failed(launcher, &CatalogLauncher::failed);
    // Each call swallows one warning, and both launches fail, hence two. QTest also fails the test
    // when an announced message does not come, so this confirms the number of failures.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"structure could not be built"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"structure could not be built"_s));
    // the failure has just started the fade back in: the next launch comes as it ends
    bool fading = false;
    connect(
        launcher, &CatalogLauncher::failed, launcher,
        [&fading, view, launcher] {
            // The animation is looked up inside the failure signal, when the fade in has begun but
            // has not had a turn to finish.
            QWidget *curtain = view->findChild<QWidget *>(u"fadeCurtain"_s);
            auto *fadeIn = curtain ? curtain->findChild<QVariantAnimation *>() : nullptr;
            fading = fadeIn && fadeIn->state() == QAbstractAnimation::Running;
            // Qt calls slots in the order they were connected, so this start() runs after the
            // handlers already attached to the end of the fade, still within the same emission.
            // That is the narrow moment the test is about.
            if (fading)
                connect(fadeIn, &QAbstractAnimation::finished, launcher, &CatalogLauncher::start);
        },
        Qt::SingleShotConnection);
    launcher->start();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(fading);
    // The second launch reaching the rotation check shows that its fade out completed; a launch
    // stuck behind the old curtain would stop at 1.
    QTRY_COMPARE(rotating.size(), 2);
    QTRY_COMPARE(failed.size(), 2);
    // After the second failure the view must be fully visible again, with no curtain left over
    // from either launch.
    QTRY_COMPARE(launcher->alpha(), 1.0);
}

// Creates the application object the widgets need and runs the slots in the order of their
// declaration. The moc output is included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestHomeView)
#include "tst_homeview.moc"
