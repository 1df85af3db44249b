// The home list of an account with many catalogs, driven by keys, the wheel
// and the mouse: a card for each row in view, reused as the list scrolls.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/PictureCache.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/CatalogServer.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerFakes.h"
#include "support/PlayerState.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/ViewerProbe.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "util/UpdatesTimerHelper.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

namespace {
// Far more rows than the window shows at once, so that scrolling has cards to reuse. Fixture A
// holds exactly this many catalogs.
constexpr int kCatalogs = 30;

// Each catalog's cover is one colour of its own.
QColor coverColour(int id) { return QColor::fromHsv((id * 47) % 360, 200, 230); }

// The picture is one flat colour and PNG keeps it without loss, so the pixel sampled later is the
// same however the cover is scaled or cropped.
QByteArray coverPng(int id)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(coverColour(id));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Derives the other fields from the id: 104 gives scheduler "9104", firma "F104", cover "c104.png"
// and the pages "p104a.jpg" and "p104b.jpg". Fixture B passes its own name and firma for the
// catalogs that changed.
SyncFixture::Catalog catalog(int id, const QString &name = QString(), const QString &firma = QString())
{
    SyncFixture::Catalog c;
    c.id = QString::number(id);
    c.scheduler = u"9"_s + c.id;
    c.firma = firma.isEmpty() ? u"F"_s + c.id : firma;
    c.cover = u"c%1.png"_s.arg(id);
    c.coverBytes = coverPng(id);
    c.name = name;
    c.pages = {u"p%1a.jpg"_s.arg(id), u"p%1b.jpg"_s.arg(id)};
    return c;
}

// A null catalog gives -1, an id no fixture uses, so a comparison fails instead of crashing.
int idOf(const Catalog *c) { return c ? c->idCatalogo().toInt() : -1; }

// A null entry becomes an empty string and keeps its place, so a mismatch shows up at the right
// position.
QStringList names(const QList<Catalog *> &list)
{
    QStringList out;
    for (const Catalog *c : list)
        out << (c ? c->nombre() : QString());
    return out;
}

// Allows 3 steps a channel for rounding on the way to the screen. Covers with neighbouring ids lie
// much further apart: 101 has hue 4747 % 360 = 67 and 102 has 114.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// A failed QVERIFY in here leaves only this helper: the test is marked as failed, but the caller
// runs on. The release comes 30 ms after the press, and events are processed in between.
void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    const QPoint at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at, 30);
}
} // namespace

// The two fixture folders are written once for the whole run, while init() and cleanup() build and
// drop the player's state, the window and the server around each test. Most tests enter through
// start(), which logs in and returns the home view; the one with ten thousand catalogs fills the
// list itself.
class TestHomeList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsInViewFollowTheScroll_data();
    void rowsInViewFollowTheScroll();
    void reusedCardActsOnItsRow_data();
    void reusedCardActsOnItsRow();
    void refreshFollowsAddsRemovalsAndOrder();
    void tenThousandCatalogsMakeFewCards();
    void homeKeysScrollAndEscapeStaysHome();
    void descriptionPassesTheMouseOn();

private:
    HomeView *start();
    void makeWindow();
    HomeView *home() const { return qobject_cast<HomeView *>(m_nav->activeView()); }
    void key(Qt::Key k) { QTest::keyClick(m_window->windowHandle(), k); }
    void wheel(HomeView *v, int notches, QWidget *over = nullptr);
    void checkRowsInView(HomeView *v);

    QTemporaryDir m_fixtureA;
    QTemporaryDir m_fixtureB;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<QWidget> m_window;
    // Points into the window held by m_window, so it is valid only as long as that window and is
    // cleared together with it.
    ViewNavigator *m_nav = nullptr;
};

void TestHomeList::initTestCase()
{
    // A: catalogs 101..130; B: 102 and 103 gone, 100 new, 104 renamed to the top, 101 to the bottom
    SyncFixture a(m_fixtureA.path());
    QStringList ids;
    for (int id = 101; id < 101 + kCatalogs; ++id) {
        a.addCatalog(catalog(id));
        ids << QString::number(id);
    }
    // Both fixtures use the same user and password, so the login made against A still holds when
    // the server switches to B.
    a.addAccount({u"ana"_s, u"secreto"_s, u"IDX-A"_s, u"0"_s, u"0"_s, ids, {}});
    QVERIFY(a.write());
    SyncFixture b(m_fixtureB.path());
    QStringList idsB{u"100"_s};
    b.addCatalog(catalog(100));
    for (int id = 101; id < 101 + kCatalogs; ++id) {
        if (id == 102 || id == 103)
            continue;
        if (id == 101)
            b.addCatalog(catalog(id, u"Catalog 999"_s, u"F101-2"_s));
        else if (id == 104)
            b.addCatalog(catalog(id, u"Catalog 000"_s, u"F104-2"_s));
        else
            b.addCatalog(catalog(id));
        // The ids are listed in number order, but the refresh test expects the order of the names:
        // 104 first as "Catalog 000" and 101 last as "Catalog 999".
        idsB << QString::number(id);
    }
    b.addAccount({u"ana"_s, u"secreto"_s, u"IDX-B"_s, u"0"_s, u"0"_s, idsB, {}});
    QVERIFY(b.write());
    LoginView::setOfflineWaitForTests(50);
}

// The player's state comes first, because the application folder is set on it further down. The
// theme, access mode, system and size are globals, so they are set again for each test.
void TestHomeList::init()
{
    m_folders = std::make_unique<PlayerState>();
    Public::loadTheme(std::make_unique<QzmTheme>(std::make_unique<StartModeLoginFake>()));
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::currentSize = Public::MEDIUM.get();
    m_folders->folders().setApplicationFolder(QStringLiteral(QZM_BIN_DIR));
    platform::Stage::install(std::make_unique<platform::StageFake>());
    // The cache is shared by the whole process; covers kept from an earlier test would otherwise
    // be found here.
    PictureCache::clear();
    registerStartViews();
    // A static counter, which the tests compare with 1, so it has to start from zero each time.
    ViewerProbe::pushes = 0;
    // A probe takes the place of the catalog and document views, so opening a catalog shows up as
    // a counted push.
    ViewNavigator::registerView(HomeView::CATALOG_VIEW, [] { return new ViewerProbe; });
    ViewNavigator::registerView(HomeView::DOCUMENT_VIEW, [] { return new ViewerProbe; });
}

// The window goes first, while the server and the folders its views work with still exist.
// Dropping the server also makes the next start() create a new one and configure its port.
void TestHomeList::cleanup()
{
    m_window.reset();
    m_nav = nullptr;
    m_server.reset();
    m_folders.reset();
}

// Keys are sent to the window and reach a widget through the focus, so the window has to be active
// before a test types.
void TestHomeList::makeWindow()
{
    m_nav = makePlayerWindow(m_window);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Goes through the real login against the local server and hands back the home view once it has
// rows. QVERIFY cannot be used in a function that returns a value, so a failed step returns null
// and the caller checks for it.
HomeView *TestHomeList::start()
{
    if (!m_server) {
        m_server = std::make_unique<CatalogServer>(m_fixtureA.path());
        if (!m_server->isRunning())
            return nullptr;
        Configuracion::resetForTests();
        // The port is known only once the server runs, so the server entry is built here and not
        // in init().
        Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(m_server->port()));
    }
    makeWindow();
    m_nav->pushView(LoginView::NAME);
    auto *login = qobject_cast<LoginView *>(m_nav->activeView());
    if (!login)
        return nullptr;
    login->terminal()->setText(u"ana"_s);
    login->pass()->setText(u"secreto"_s);
    login->serverButton()->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    emit login->serverButton()->activated(0);
    QTest::mouseClick(login->asignar(), Qt::LeftButton);
    // home() stays null while another view is active, so it serves as the sign that the login has
    // gone through.
    if (!QTest::qWaitFor([this] { return home() != nullptr; }, 10000))
        return nullptr;
    HomeView *v = home();
    // Shorter delays keep the run quick. They are set before a test can open a catalog.
    v->launchDelay = 20;
    v->launcher()->stepDelay = 20;
    v->launcher()->fadeDuration = 10;
    // the list lays its rows out once the view has its size
    if (!QTest::qWaitFor([v] { return !v->renderers().isEmpty(); }, 5000))
        return nullptr;
    return v;
}

// Sends the given number of notches downwards; zero sends nothing, so the rows of the scroll test
// that use keys can call it too.
void TestHomeList::wheel(HomeView *v, int notches, QWidget *over)
{
    // over the first card's cover (or the middle of over), delivered to the window as the platform does
    QWidget *viewport = v->list()->viewport();
    const QPoint local = over ? over->mapTo(m_window.get(), over->rect().center())
                              : m_window->mapFromGlobal(viewport->mapToGlobal(QPoint(60, 100)));
    for (int i = 0; i < notches; ++i) {
        // The pixel delta is empty and the angle delta is -120, one notch of an ordinary wheel
        // towards the end of the list.
        QWheelEvent e(local, m_window->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // as from the platform: it travels up from the widget under the pointer until one takes it
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(m_window->windowHandle(), &e);
    }
}

// Each row in view has a card showing the catalog of that row: its name and,
// on the screen, its cover's colour.
void TestHomeList::checkRowsInView(HomeView *v)
{
    CatalogRendererList *list = v->list();
    const QImage screen = list->viewport()->grab().toImage();
    // Both ends are checked before the loop, since an empty or not yet laid out list would
    // otherwise pass without a single row being looked at.
    const int first = list->firstVisibleRow(), last = list->lastVisibleRow();
    QVERIFY(first >= 0 && last >= first);
    for (int row = first; row <= last; ++row) {
        CatalogItemRenderer *r = list->rendererAt(row);
        QVERIFY2(r, qPrintable(u"no card on row %1"_s.arg(row)));
        QVERIFY(r->isVisible());
        ZovCatalog *card = r->card();
        Catalog *expected = Public::catalogsArr.at(row);
        QCOMPARE(card->catalog(), expected);
        QCOMPARE(card->titleLandscape()->text(), expected->nombre());
        // The card must also sit where the list places the row, since a reused card could show the
        // right catalog at its old position.
        QCOMPARE(r->geometry().top(), list->rowRect(row).top());
        QWidget *frame = card->coverFrame();
        const QPoint centre = frame->mapTo(list->viewport(), frame->rect().center());
        if (!screen.rect().contains(centre))
            continue; // the cover of a row cut by the edge
        const QColor shown = screen.pixelColor(centre);
        QVERIFY2(near(shown, coverColour(idOf(expected))),
                 qPrintable(u"row %1 (%2) shows %3"_s.arg(row).arg(expected->nombre(), shown.name())));
    }
}

// The target is a text because the maximum and the page step depend on the laid out view and are
// not known when the table is built.
void TestHomeList::rowsInViewFollowTheScroll_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("notches");
    QTest::addColumn<QString>("where"); // the expected scroll position: "max", or pixels
    QTest::newRow("page down twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 0 << u"page*2"_s;
    // 120 pixels for three presses means a single step of 40.
    QTest::newRow("down arrow three times") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 0 << u"120"_s;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 0 << u"max"_s;
    QTest::newRow("end, then page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 0 << u"max-page"_s;
    QTest::newRow("end, then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << u"0"_s;
    // 600 pixels for five notches means 120 for each.
    QTest::newRow("wheel, five notches") << QList<int>{} << 5 << u"600"_s;
}

void TestHomeList::rowsInViewFollowTheScroll()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, notches);
    QFETCH(QString, where);
    HomeView *v = start();
    QVERIFY(v);
    QCOMPARE(Public::catalogsArr.size(), qsizetype(kCatalogs));
    checkRowsInView(v);
    // Taken before scrolling, so that the limit below is checked for the first layout as well as
    // after the scroll.
    const int made = v->list()->rendererCount();
    const qint64 decodes = PictureCache::fileDecodes();
    for (int k : keys)
        key(Qt::Key(k));
    wheel(v, notches);
    QScrollBar *bar = v->list()->verticalScrollBar();
    const int page = bar->pageStep();
    // The named targets are worked out from the bar; any other text is read as a number of pixels.
    const int expected = where == u"max"_s        ? bar->maximum()
                         : where == u"max-page"_s ? bar->maximum() - page
                         : where == u"page*2"_s   ? 2 * page
                                                  : where.toInt();
    QCOMPARE(bar->value(), expected);
    checkRowsInView(v);
    // a few cards, reused: no more than the rows in view and the margins hold
    const int most = (v->list()->viewport()->height() + 2 * v->list()->margin()) / ZovCatalog::rowHeight() + 2;
    // The limit is the rows that fit into the viewport with a margin above and below, plus two for
    // rows cut at the edges. With a viewport of 600, margins of 100 and rows of 200 it would be
    // 800 / 200 + 2 = 6.
    QVERIFY(made <= most);
    QVERIFY2(v->list()->rendererCount() <= most, qPrintable(QString::number(v->list()->rendererCount())));
    // Counts the cards in the whole window, so one that was dropped from the list but left alive
    // would be noticed.
    QCOMPARE(m_window->findChildren<ZovCatalog *>().size(), qsizetype(v->list()->rendererCount()));
    const qint64 afterScroll = PictureCache::fileDecodes();
    key(Qt::Key_Home);
    key(Qt::Key_End);
    key(Qt::Key_Home);
    // Holds only for the rows that had already been to the end. In the others the first End key
    // meets covers that were not loaded yet.
    if (keys.contains(Qt::Key_End))
        QCOMPARE(PictureCache::fileDecodes(), afterScroll); // every cover met again was kept
    QVERIFY(afterScroll >= decodes);
}

void TestHomeList::reusedCardActsOnItsRow_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("download") << u"download"_s;
    QTest::newRow("update") << u"update"_s;
    QTest::newRow("remove") << u"remove"_s;
    QTest::newRow("cover tap, not synchronised: download") << u"cover"_s;
    QTest::newRow("cover tap, synchronised: open") << u"open"_s;
}

// Scrolls to the end so that a card changes its catalog, then uses one control and checks that the
// action reaches the catalog now shown and not the one the card showed before.
void TestHomeList::reusedCardActsOnItsRow()
{
    QFETCH(QString, control);
    HomeView *v = start();
    QVERIFY(v);
    CatalogRendererList *list = v->list();
    // Remembers which catalog each card showed at the top, to compare with after the scroll.
    QHash<CatalogItemRenderer *, Catalog *> before;
    for (CatalogItemRenderer *r : list->renderers())
        before.insert(r, r->card()->catalog());
    key(Qt::Key_End);
    // a row fully in view, shown by a card that showed another catalog before
    const int row = list->lastVisibleRow() - 1;
    CatalogItemRenderer *r = list->rendererAt(row);
    QVERIFY(r);
    // The card must be one of those from the top; a newly made one would not test reuse.
    QVERIFY(before.contains(r));
    Catalog *target = Public::catalogsArr.at(row);
    QPointer<Catalog> previous = before.value(r);
    QVERIFY(previous && previous != target);
    ZovCatalog *card = r->card();
    QCOMPARE(card->catalog(), target);

    if (control == u"update"_s || control == u"remove"_s) {
        // flags from a refresh reach the card that shows the catalog
        target->setSincronizado(true);
        // The update button needs both flags and the remove button only the first; click() insists
        // that the button is visible.
        target->setActualizaciones(control == u"update"_s);
    }
    if (control == u"download"_s || control == u"open"_s)
        click(card->syncSingleCatalog());
    else if (control == u"update"_s)
        click(card->updateSingleCatalog());
    else if (control == u"remove"_s)
        click(card->removeSingleCatalog());
    else
        click(card->coverFrame());
    QCOMPARE(v->selectedCatalog(), target);
    // A removal is done when the synchronised flag falls. For an update that flag is set from the
    // start, so there the wait really ends when the updates flag is cleared.
    if (control == u"remove"_s) {
        QTRY_VERIFY_WITH_TIMEOUT(!target->sincronizado(), 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(target->sincronizado() && !target->actualizaciones(), 10000);
    }
    QTRY_VERIFY(!v->mPopUp());
    // The catalog this card showed earlier must be untouched, which is what a handler still bound
    // to it would get wrong.
    QVERIFY(!previous->sincronizado());
    // the card still shows its row's catalog, with the controls of its new state
    QCOMPARE(card->catalog(), target);
    QCOMPARE(card->removeSingleCatalog()->isVisible(), target->sincronizado());
    QCOMPARE(card->syncSingleCatalog()->isVisible(), !target->sincronizado());
    if (control != u"open"_s)
        return;
    // The first tap synchronised the catalog, so the same card's cover now opens it instead of
    // downloading it.
    click(card->coverFrame());
    QTRY_COMPARE_WITH_TIMEOUT(ViewerProbe::pushes, 1, 10000);
    QCOMPARE(Public::catalogCurrent.get(), target);
}

void TestHomeList::refreshFollowsAddsRemovalsAndOrder()
{
    HomeView *v = start();
    QVERIFY(v);
    CatalogRendererList *list = v->list();
    // the top rows: 101, 102, 103, 104
    QCOMPARE(idOf(list->catalogAt(3)), 104);
    // The card and its catalog are kept as pointers, to tell after the refresh whether the same
    // objects are still in use.
    CatalogItemRenderer *of104 = list->rendererAt(3);
    QVERIFY(of104);
    Catalog *c104 = of104->card()->catalog();
    // Has to be connected before the refresh. It stays at zero if the catalog is changed in place
    // and the card is never given another one.
    QSignalSpy rebound(of104->card(), &ZovCatalog::catalogChanged);
    // Turns null when the refresh deletes catalog 102, which fixture B no longer has.
    QPointer<Catalog> c102 = list->catalogAt(1);

    // The same server goes on at the same port with other content, so the player needs no new
    // settings or login.
    QVERIFY(m_server->switchFixtures(m_fixtureB.path()));
    QTest::mouseClick(v->botonActualizaciones(), Qt::LeftButton);
    // The popup must be there right after the click; its disappearance then marks the end of the
    // refresh.
    QVERIFY(v->uPopUp());
    QTRY_VERIFY_WITH_TIMEOUT(!v->uPopUp(), 10000);

    // Two names at the top, 26 from 105 to 130 and one at the end make 29, which puts the last row
    // at 28.
    QStringList expected{u"Catalog 000"_s, u"Catalog 100"_s};
    for (int id = 105; id < 101 + kCatalogs; ++id)
        expected << u"Catalog %1"_s.arg(id);
    expected << u"Catalog 999"_s;
    QCOMPARE(names(Public::catalogsArr.get()), expected);
    // the rows in view show the new order
    QStringList shown;
    for (CatalogItemRenderer *r : list->renderers())
        shown << r->card()->titleLandscape()->text();
    // Compares only as many names as there are cards, which also requires the cards to be listed
    // in row order from row 0.
    QCOMPARE(shown, expected.mid(0, shown.size()));
    checkRowsInView(v);
    // the catalog that stayed in view kept its card, renamed in place
    QCOMPARE(list->rendererAt(0), of104);
    // Catalog 104 moved from row 3 to row 0 and took its card along.
    QCOMPARE(of104->card()->catalog(), c104);
    QCOMPARE(rebound.count(), 0);
    QTRY_VERIFY(!c102);
    // the end of the list holds the renamed 101
    key(Qt::Key_End);
    QCOMPARE(list->lastVisibleRow(), int(expected.size()) - 1);
    QCOMPARE(list->rendererAt(list->lastVisibleRow())->card()->titleLandscape()->text(), u"Catalog 999"_s);
    checkRowsInView(v);
}

// Works without server or login: the global list is filled before the home view is pushed, so the
// first layout already meets all the rows.
void TestHomeList::tenThousandCatalogsMakeFewCards()
{
    QList<Catalog *> entries;
    for (int i = 0; i < 10000; ++i) {
        auto *c = new Catalog;
        c->setIdScheduler(QString::number(90000 + i));
        // Padding to five digits keeps the order by name equal to the order by number: 42 becomes
        // "Catalog 00042".
        c->setNombre(u"Catalog %1"_s.arg(i, 5, 10, QLatin1Char('0')));
        c->setOrientation(i % 3 == 0 ? u"V"_s : u"H"_s);
        entries << c;
    }
    Public::catalogsArr = entries;
    makeWindow();
    m_nav->pushView(HomeView::NAME);
    HomeView *v = home();
    QVERIFY(v);
    QTRY_VERIFY(!v->renderers().isEmpty());
    const qsizetype cards = m_window->findChildren<ZovCatalog *>().size();
    QVERIFY2(cards > 0 && cards <= 6, qPrintable(QString::number(cards)));
    // The scroll range covers the full height of all rows less one viewport, although only a
    // handful of them have a card.
    QCOMPARE(v->list()->verticalScrollBar()->maximum(),
             10000 * ZovCatalog::rowHeight() - v->list()->viewport()->height());
    key(Qt::Key_End);
    QCOMPARE(v->list()->lastVisibleRow(), 9999);
    CatalogItemRenderer *last = v->list()->rendererAt(9999);
    QVERIFY(last);
    QCOMPARE(last->card()->titleLandscape()->text(), u"Catalog 09999"_s);
    // every fallback cover is the one picture of its orientation
    QVERIFY(last->card()->coverImage(true)->hasPicture());
    // A jump over nearly ten thousand rows must not add a card; those from the top are used again.
    QCOMPARE(m_window->findChildren<ZovCatalog *>().size(), cards);
}

void TestHomeList::homeKeysScrollAndEscapeStaysHome()
{
    HomeView *v = start();
    QVERIFY(v);
    // the window's own stage: Escape that no widget takes is the back key
    platform::StageDesktop stage(m_window.get());
    m_nav->setStage(&stage);
    QScrollBar *bar = v->list()->verticalScrollBar();
    const int page = bar->pageStep();
    const int step = bar->singleStep();
    QVERIFY(step > 0 && page > step);
    // Each entry starts where the one before ended. With a step of 40 the values run 40, 40 +
    // page, page, maximum; the next page down stays at the maximum, and the last Up stays at 0.
    const struct {
        Qt::Key key;
        int value;
    } steps[] = {{Qt::Key_Down, step},
                 {Qt::Key_PageDown, step + page},
                 {Qt::Key_Up, page},
                 {Qt::Key_End, bar->maximum()},
                 {Qt::Key_PageDown, bar->maximum()},
                 {Qt::Key_PageUp, bar->maximum() - page},
                 {Qt::Key_Home, 0},
                 {Qt::Key_Up, 0}};
    for (const auto &s : steps) {
        key(s.key);
        QCOMPARE(bar->value(), s.value);
    }
    // Escape on home leaves the player where it is
    key(Qt::Key_PageDown);
    key(Qt::Key_Escape);
    QCOMPARE(m_nav->activeView(), v);
    QVERIFY(!(m_window->windowState() & Qt::WindowMinimized));
    QVERIFY(m_window->isVisible());
    QCOMPARE(bar->value(), page);
    // one Escape too many after leaving a catalog: back home, and no further
    m_nav->pushView(HomeView::CATALOG_VIEW);
    QTRY_COMPARE(ViewerProbe::pushes, 1);
    key(Qt::Key_Escape);
    QTRY_COMPARE(m_nav->activeView(), v);
    key(Qt::Key_Escape);
    QCOMPARE(m_nav->activeView(), v);
    QVERIFY(!(m_window->windowState() & Qt::WindowMinimized));
    QVERIFY(m_window->isVisible());
    // and the keys still scroll the list
    key(Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    // The stage is a local object and ends with this function, while the navigator lives on until
    // cleanup(), so it must let go of the stage here.
    m_nav->setStage(nullptr);
}

namespace {
// 40 copies of 25 characters, less the last space, make 999: a long text that could claim the
// wheel for its own scrolling.
QString longDescription() { return u"Botas y zapatos de piel. "_s.repeated(40).trimmed(); }
} // namespace

// The description is there to be read: the wheel over it scrolls the list,
// and a right click on it opens the view's menu, as over the rest of a card.
void TestHomeList::descriptionPassesTheMouseOn()
{
    HomeView *v = start();
    QVERIFY(v);
    // Set while the card is already on show, so the text has to reach it through the catalog's
    // change.
    Public::catalogsArr.at(0)->setDescripcion(longDescription());
    ZovCatalog *card = v->list()->rendererAt(0)->card();
    QPlainTextEdit *description = card->ta1();
    QVERIFY(description->isVisible());
    // a menu of the text itself would run its own loop: closed from there, so that the check below fails
    QTimer::singleShot(0, this, [this] {
        // The view's own menu is spared, since it is the one the test waits for.
        if (QWidget *menu = QApplication::activePopupWidget(); menu && menu != m_nav->viewMenu())
            menu->close();
    });
    QTest::mouseClick(m_window->windowHandle(), Qt::RightButton, {},
                      description->mapTo(m_window.get(), description->rect().center()));
    QTRY_VERIFY(m_nav->viewMenu() && m_nav->viewMenu()->isVisible());
    QStringList labels;
    for (QAction *a : m_nav->viewMenu()->actions())
        labels << a->text();
    QCOMPARE(labels, QStringList({u"Sync"_s, u"Salir"_s}));
    // Closed before the wheel is used, because an open popup takes the mouse input for itself.
    m_nav->viewMenu()->close();
    QScrollBar *bar = v->list()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // One notch over the text must move the list by the same 120 pixels as over the cover.
    wheel(v, 1, description);
    QCOMPARE(bar->value(), 120);
}

QTEST_MAIN(TestHomeList)
#include "tst_homelist.moc"
