// The home view as a user meets it with the mouse: the view menu, signing in
// again through "Sync", and the desktop overlay of a card's cover.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/SettingsCallout.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/core/BubblingEvent.h"
#include "com/initializer/IStartMode.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "components/AboutPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "platform/DeviceFacts.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/LoginInput.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerFakes.h"
#include "support/PlayerState.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"
#include "util/UpdatesTimerHelper.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

namespace {
// Both faults of the sync test are planted on this one request, so the failing row and the delayed
// row break the same step of a sign-in.
const QString kQuery = u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s;

// Everything is derived from the id, so catalogs with different ids share no file. Id 10 gives
// scheduler 910, firma F10, cover c10.jpg and the pages p10a.jpg and p10b.jpg.
SyncFixture::Catalog catalog(const QString &id)
{
    SyncFixture::Catalog c;
    c.id = id;
    c.scheduler = u"9"_s + id;
    c.firma = u"F"_s + id;
    c.cover = u"c"_s + id + u".jpg"_s;
    c.pages = {u"p"_s + id + u"a.jpg"_s, u"p"_s + id + u"b.jpg"_s};
    c.fileSize = 2048;
    return c;
}

// Reads the global catalog list in its own order, so a comparison with the result checks the order
// of the catalogs as well as which ones are there.
QStringList names()
{
    QStringList out;
    for (Catalog *c : Public::catalogsArr.get())
        out << c->nombre();
    return out;
}
} // namespace

// The fixture folder is written once and then served by a new CatalogServer for each test row.
// Tests reach the views through m_nav, which stays null until start() has run, so start() comes
// first in the tests that need a view.
class TestHomeViewUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rightClickOpensTheViewMenu();
    void calloutAnswersTheKeyboard();
    void failedSyncKeepsTheSignedInAccount_data();
    void failedSyncKeepsTheSignedInAccount();
    void overlayOptionFullClick_data();
    void overlayOptionFullClick();
    void updatePulseShows();
    void deviceAreaAtCreation_data();
    void deviceAreaAtCreation();

private:
    // a right click as the window system delivers it
    void rightClick(QWidget *w, QPoint at);
    HomeView *start();
    // Null whenever another kind of view is in front, so home() and login() also serve as checks
    // of which view is active.
    HomeView *home() const { return qobject_cast<HomeView *>(m_nav->activeView()); }
    LoginView *login() const { return qobject_cast<LoginView *>(m_nav->activeView()); }
    CatalogItemRenderer *rendererOf(HomeView *v, const QString &name) const;

    QTemporaryDir m_fixture;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. start() sets it and cleanup() clears it along with the window.
    ViewNavigator *m_nav = nullptr;
    // Points at the fake that init() hands over to platform::Stage. It is kept so that a test can
    // press device keys or change the stage size.
    platform::StageFake *m_stage = nullptr;
};

// The two accounts have no catalog in common: ana has 10 and 20, luis has 30. The list on screen
// therefore tells whose account is in use.
void TestHomeViewUser::initTestCase()
{
    SyncFixture f(m_fixture.path());
    for (const QString &id : {u"10"_s, u"20"_s, u"30"_s})
        f.addCatalog(catalog(id));
    f.addAccount({u"ana"_s, u"secreto"_s, u"IDX-A"_s, u"0"_s, u"0"_s, {u"10"_s, u"20"_s}, {}});
    f.addAccount({u"luis"_s, u"clave"_s, u"IDX-L"_s, u"0"_s, u"0"_s, {u"30"_s}, {}});
    QVERIFY(f.write());
    LoginView::setOfflineWaitForTests(50);
}

// Resets the global player state before each row, since tests such as deviceAreaAtCreation()
// change it. A failed check in here makes Qt Test skip the test function.
void TestHomeViewUser::init()
{
    m_folders = std::make_unique<PlayerState>();
    Public::loadTheme(std::make_unique<QzmTheme>(std::make_unique<StartModeLoginFake>()));
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::currentSize = Public::MEDIUM.get();
    auto stage = std::make_unique<platform::StageFake>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    registerStartViews();
    m_server = std::make_unique<CatalogServer>(m_fixture.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    // The server entry contains the port of the running server, so this has to follow the server's
    // start.
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(m_server->port()));
}

// The window goes first, so its views are destroyed while the server and the player folders still
// exist.
void TestHomeViewUser::cleanup()
{
    m_window.reset();
    m_nav = nullptr;
    m_server.reset();
    m_folders.reset();
}

// The click is sent to the native window rather than to the widget. Qt then finds the widget under
// the point itself and makes the context menu event from the click, which a click sent straight to
// a widget would not give. The window must already be shown, or it has no handle.
void TestHomeViewUser::rightClick(QWidget *w, QPoint at)
{
    const QPoint inWindow = w->mapTo(w->window(), at);
    QTest::mouseClick(w->window()->windowHandle(), Qt::RightButton, {}, inWindow);
}

// Signed in as ana through the login form.
HomeView *TestHomeViewUser::start()
{
    // A failure is reported as null because QVERIFY returns without a value and can't be used in
    // this function. Callers must check the result before they go on.
    m_nav = makePlayerWindow(m_window);
    m_nav->pushView(LoginView::NAME);
    if (!login())
        return nullptr;
    typeAccount(login(), u"ana"_s, u"secreto"_s);
    QTest::mouseClick(login()->asignar(), Qt::LeftButton);
    // The sign-in goes through the local server, so the home view appears only after the event
    // loop has run for a while. Ten seconds is the limit.
    if (!QTest::qWaitFor([this] { return home() != nullptr; }, 10000))
        return nullptr;
    return home();
}

// Cards without a catalog are passed over. The name must match exactly, and null means that no
// card shows that catalog.
CatalogItemRenderer *TestHomeViewUser::rendererOf(HomeView *v, const QString &name) const
{
    for (CatalogItemRenderer *r : v->renderers())
        if (r->card()->catalog() && r->card()->catalog()->nombre() == name)
            return r;
    return nullptr;
}

void TestHomeViewUser::rightClickOpensTheViewMenu()
{
    HomeView *v = start();
    QVERIFY(v);
    // a right click on the list below the cards, as on a card's cover
    QWidget *viewport = v->list()->viewport();
    // Half the width and 5 pixels above the bottom edge, a point meant to lie clear of the two
    // cards at the top.
    rightClick(viewport, QPoint(viewport->width() / 2, viewport->height() - 5));
    QTRY_VERIFY(m_nav->viewMenu() && m_nav->viewMenu()->isVisible());
    QStringList labels;
    for (QAction *a : m_nav->viewMenu()->actions())
        labels << a->text();
    // The whole list is compared, order included, because the tests take the first action to be
    // "Sync".
    QCOMPARE(labels, QStringList({u"Sync"_s, u"Salir"_s}));
    // Closed before the second click, so that the next visibility check can't be met by the menu
    // that is still open from the first one.
    m_nav->viewMenu()->close();

    QWidget *cover = rendererOf(v, u"Catalog 10"_s)->card()->coverFrame();
    rightClick(cover, cover->rect().center());
    QTRY_VERIFY(m_nav->viewMenu() && m_nav->viewMenu()->isVisible());
    // its "Sync" shows the login form over the list
    QAction *sync = m_nav->viewMenu()->actions().constFirst();
    sync->trigger();
    QTRY_COMPARE(m_nav->activeViewName(), LoginView::NAME);
    // The old home view stays in the stack under the new login form. This is what lets Back return
    // to it in failedSyncKeepsTheSignedInAccount().
    QCOMPARE(m_nav->viewNames(), QStringList({LoginView::NAME, HomeView::NAME, LoginView::NAME}));
}

// The settings callout opened with the mouse, then used from the keyboard:
// the arrow keys go from entry to entry, Enter chooses one, Escape closes.
void TestHomeViewUser::calloutAnswersTheKeyboard()
{
    HomeView *v = start();
    QVERIFY(v);
    QWindow *window = m_window->windowHandle();
    QTest::mouseClick(v->botonSettings(), Qt::LeftButton, {}, v->botonSettings()->rect().center());
    SettingsCallout *callout = v->settingsCallout();
    QVERIFY(callout->isOpen());
    QVERIFY(callout->botonLogOut()->isVisible() && callout->botonFacebook()->isVisible());
    // The steps below start from this focus. It may arrive only after some events have been
    // handled, so the check waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), callout->botonAbout());
    // Each step names the entry that must have the focus after the key. The third Down and the
    // last Up leave it where it was, since the focus stops at both ends and doesn't wrap round.
    // The walk ends on the About entry, which the Return key below then chooses.
    const struct {
        Qt::Key key;
        QPushButton *focus;
    } steps[] = {{Qt::Key_Down, callout->botonLogOut()},   {Qt::Key_Down, callout->botonFacebook()},
                 {Qt::Key_Down, callout->botonFacebook()}, {Qt::Key_Up, callout->botonLogOut()},
                 {Qt::Key_Up, callout->botonAbout()},      {Qt::Key_Up, callout->botonAbout()}};
    for (const auto &s : steps) {
        // Keys go to the window, which passes them to the widget that has the focus, so a wrong
        // focus shows up in the next step too.
        QTest::keyClick(window, s.key);
        QCOMPARE(QApplication::focusWidget(), s.focus);
    }
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(!callout->isOpen());
    QVERIFY(v->aboutPopUp() && v->aboutPopUp()->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    // The popup has to be gone before the callout is opened again, or the final check for no popup
    // would see the old one.
    QTRY_VERIFY(!v->aboutPopUp());
    // opened again, Escape closes it and chooses nothing
    QTest::mouseClick(v->botonSettings(), Qt::LeftButton, {}, v->botonSettings()->rect().center());
    QVERIFY(callout->isOpen());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!callout->isOpen());
    QVERIFY(!v->aboutPopUp() && !v->uPopUp());
    QCOMPARE(m_nav->activeView(), v);
}

// Each row makes the second sign-in fail in its own way. A wrong password needs no fault on the
// server, while the rows with luis's right password fail only through the planted fault or the
// cancel.
void TestHomeViewUser::failedSyncKeepsTheSignedInAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("cancelWhileRunning");

    QTest::newRow("another account refused") << u"luis"_s << u"wrong"_s << QString() << false;
    QTest::newRow("another account, server failing") << u"luis"_s << u"clave"_s << u"status"_s << false;
    QTest::newRow("another account, cancelled") << u"luis"_s << u"clave"_s << u"delay"_s << true;
    QTest::newRow("same account, wrong password") << u"ana"_s << u"wrong"_s << QString() << false;
}

void TestHomeViewUser::failedSyncKeepsTheSignedInAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, fault);
    QFETCH(bool, cancelWhileRunning);
    HomeView *first = start();
    QVERIFY(first);
    // The starting state is checked first, so the same comparisons at the end prove that the
    // failed sign-in changed nothing.
    QCOMPARE(names(), QStringList({u"Catalog 10"_s, u"Catalog 20"_s}));
    QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-A"_s);

    // "Sync" from the view menu, another sign-in that fails
    QWidget *viewport = first->list()->viewport();
    rightClick(viewport, QPoint(10, viewport->height() - 5));
    QTRY_VERIFY(m_nav->viewMenu() && m_nav->viewMenu()->isVisible());
    m_nav->viewMenu()->actions().constFirst()->trigger();
    QTRY_VERIFY(login());
    // The fault is planted only now, because the first sign-in in start() uses the same server and
    // has to succeed.
    if (fault == u"status"_s)
        QVERIFY(m_server->addFault(kQuery, fault, 500, -1));
    else if (fault == u"delay"_s)
        QVERIFY(m_server->addFault(kQuery, fault, 3000, 1));
    typeAccount(login(), user, password);
    QTest::mouseClick(login()->asignar(), Qt::LeftButton);
    // Read straight after the click with no wait, so the form must create its popup while it
    // handles the click.
    DownloadCatalogPopUp *popup = login()->mPopUp();
    QVERIFY(popup);
    // The cancelled row skips this wait, because its click has to land while the delayed request
    // is still running. In the other rows the click must dismiss the alert, so the alert has to be
    // there first.
    if (!cancelWhileRunning)
        QTRY_VERIFY_WITH_TIMEOUT(popup->isAlertMode(), 10000);
    // the popup's button (cancel, or the alert's dismissal), then Back
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!login()->mPopUp());
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Back));
    // Compares pointers: Back must bring up the very view that was there before, not a new one
    // with the same content.
    QTRY_COMPARE(home(), first);

    // the list's account is the stored one, with its signature
    QCOMPARE(names(), QStringList({u"Catalog 10"_s, u"Catalog 20"_s}));
    // In the luis rows a wrongly stored account shows in the name. In the row with ana's wrong
    // password only the password check below can reveal it.
    QCOMPARE(Configuracion::getTerminal(), u"ana"_s);
    QCOMPARE(Configuracion::getPass(), u"secreto"_s);
    QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-A"_s);
    QVERIFY(Configuracion::getServerSeleccionado());
    QCOMPARE(Configuracion::getServerSeleccionado()->label, u"Local"_s);

    // and the list works: a download with the stored account
    m_server->reset();
    CatalogItemRenderer *r = rendererOf(first, u"Catalog 10"_s);
    QVERIFY(r);
    QTest::mouseClick(r->card()->syncSingleCatalog(), Qt::LeftButton, {},
                      r->card()->syncSingleCatalog()->rect().center());
    // The download goes through only if the account left in the configuration still works, which
    // the comparisons above can't prove by themselves.
    QTRY_VERIFY_WITH_TIMEOUT(r->card()->catalog()->sincronizado(), 10000);
    QTRY_VERIFY(!first->mPopUp());
}

void TestHomeViewUser::overlayOptionFullClick_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QStringList>("requests");

    const QStringList play{Constants::CATALOG_PLAY_REQUEST};
    // The order counts, since the requests are compared as a list: full screen is asked for first,
    // then play.
    const QStringList full{Constants::CATALOG_FULLSCREEN_REQUEST, Constants::CATALOG_PLAY_REQUEST};
    QTest::newRow("landscape, in window") << u"H"_s << false << play;
    QTest::newRow("landscape, full screen") << u"H"_s << true << full;
    QTest::newRow("portrait, in window") << u"V"_s << false << play;
    QTest::newRow("portrait, full screen") << u"V"_s << true << full;
}

// The card stands alone in a plain window, with no home view around it. The listeners on that
// window note the requests that come up from the card.
void TestHomeViewUser::overlayOptionFullClick()
{
    QFETCH(QString, orientation);
    QFETCH(bool, fullScreen);
    QFETCH(QStringList, requests);
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *card = new ZovCatalog(&host);
    column->addWidget(card);
    Catalog c;
    c.setOrientation(orientation);
    c.setSincronizado(true);
    card->setCatalog(&c);
    host.resize(900, 260);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QStringList seen;
    // No row expects the sync request. It is listened to so that a stray one would spoil the
    // comparison.
    for (const QString &type :
         {Constants::CATALOG_PLAY_REQUEST, Constants::CATALOG_FULLSCREEN_REQUEST, Constants::CATALOG_SYNC_REQUEST})
        EventListeners::listen(&host, type, &host, [&seen](BubblingEvent &e) {
            e.accept();
            seen << e.type();
        });

    // the pointer comes over the cover, the overlay shows, then a whole click
    QWidget *cover = card->coverFrame();
    // Two moves, so the pointer first enters the cover near its corner and then travels across it,
    // as a hand would move it.
    QTest::mouseMove(cover, QPoint(5, 5));
    QTest::mouseMove(cover, cover->rect().center());
    QWidget *options = orientation == u"H"_s ? card->desktopOptions() : card->desktopOptionsVertical();
    QTRY_VERIFY(options->isVisible());
    // The argument picks the overlay: true takes the option from the vertical one, which belongs
    // to portrait catalogs.
    QWidget *option = fullScreen ? card->inFullscreen(orientation != u"H"_s) : card->inWindow(orientation != u"H"_s);
    const QPoint at = option->rect().center();
    QTest::mouseMove(option, at);
    // Press and release are sent apart, and the 80 ms before the release let events run while the
    // button is held. An overlay that hid or rebuilt itself on the press would lose the click
    // here.
    QTest::mousePress(option, Qt::LeftButton, {}, at);
    QTest::mouseRelease(option, Qt::LeftButton, {}, at, 80);
    QCOMPARE(seen, requests);
}

void TestHomeViewUser::updatePulseShows()
{
    HomeView *v = start();
    QVERIFY(v);
    QToolButton *refresh = v->botonActualizaciones();
    QVERIFY(refresh);
    auto faceOf = [refresh] {
        // the face beside the icon, inside the rim
        return refresh->grab().toImage().pixelColor(4, refresh->height() / 2);
    };
    // Taken before the event, as the reference that the lit face is measured against.
    const QColor quiet = faceOf();
    // the server's index changed: the pulse starts
    UpdatesTimerEvent e(UpdatesTimerEvent::UPDATES_TIMER_EVENT, u"IDX-NEWER"_s);
    StaticEventDispatcher::dispatchEvent(e);
    QVERIFY(v->isUpdatePulsePlaying());
    // Waits until the glow is close to its peak. A sample taken on the way up would still be mixed
    // with the quiet colour and could miss the margin of 120 in blue: a quiet blue of 240 needs a
    // lit blue below 120.
    QTRY_VERIFY(v->glowUpdatesAlpha() > 0.9);
    const QColor lit = faceOf();
    // at its strongest the face is plainly orange, not the quiet light face
    QVERIFY2(lit.blue() + 120 < quiet.blue(), qPrintable(quiet.name() + u" / "_s + lit.name()));
    // Blue also falls when the face just gets darker, so red has to stay high for the colour to
    // count as orange.
    QVERIFY2(lit.red() > 200, qPrintable(lit.name()));
}

void TestHomeViewUser::deviceAreaAtCreation_data()
{
    // For Android 800 x 1.5 gives 1200 and 480 x 1.5 gives 720. The other two rows expect the
    // stage size as it is, with no ratio applied.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QSize>("expected");
    // the fake screen is 800 x 480 pixels, the stage 1024 x 768, DPI_RATIO 1.5
    QTest::newRow("android: the screen times DPI_RATIO") << u"OS_ANDROID"_s << QSize(1200, 720);
    QTest::newRow("desktop: the stage") << u"OS_DESKTOP"_s << QSize(1024, 768);
    QTest::newRow("iOS: the stage") << u"OS_MAC"_s << QSize(1024, 768);
}

void TestHomeViewUser::deviceAreaAtCreation()
{
    QFETCH(QString, device);
    QFETCH(QSize, expected);
    // This sign-in still runs on the desktop set by init(). The device is changed only afterwards,
    // so the second home view is the one created under the row's settings.
    QVERIFY(start());
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    facts->resolution = QSize(800, 480);
    platform::DeviceFacts::install(std::move(facts));
    m_stage->size = QSizeF(1024, 768);
    Public::DPI_RATIO = 1.5;
    Public::DEVICE_OS = device;
    // Cleared so that sizes left by the first home view can't pass for the result of the second.
    Public::widthDeviceScreen = 0;
    Public::heightDeviceScreen = 0;
    // a new sign-in's home view, created on this device
    m_nav->pushView(HomeView::NAME);
    QVERIFY(home());
    // QCOMPARE wants the same type on both sides, so the expected int is turned into a double.
    QCOMPARE(Public::widthDeviceScreen.get(), double(expected.width()));
    QCOMPARE(Public::heightDeviceScreen.get(), double(expected.height()));
}

// Makes a main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHomeViewUser)
#include "tst_homeview_user.moc"
