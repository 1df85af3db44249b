// The long press of the catalog view: its timing under a real pointer, its
// cancels, the chooser it opens and how the view answers the chooser.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/share/events/ShareEvent.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/IconTapArea.h"
#include "components/ImageCoverGroup.h"
#include "components/MessagePopUp.h"
#include "components/ResourceButtonFace.h"
#include "components/SharePopup.h"
#include "components/share/ShareCancelButton.h"
#include "components/share/ShareSocialButton.h"
#include "components/share/SocialShareHelper.h"
#include "platform/Clipboard.h"
#include "platform/DeviceFacts.h"
#include "platform/FacebookClient.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "platform/UrlOpener.h"
#include "support/PlayerState.h"
#include "support/PointerInput.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace RowFixtures;

namespace {
// Goes into both the catalog and its page rows built in open(), so the rows belong to the catalog
// that loads them.
const QString SCHEDULER = QStringLiteral("7301");

// A bare view with a name and no content. init() puts one at the bottom of the stack, and
// inactiveViewOpensNoChooser() pushes a second one to cover the catalog view.
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};

// Records each share and whether the chooser was still open at that moment.
QStringList *g_order = nullptr;
// The recording fakes below hold no link to the test object, so they reach the view and the list
// through these two globals. cleanup() sets both back to null before the window goes.
CatalogContentView *g_view = nullptr;

// Adds one entry made of the action and the chooser's state, such as "copy (open)" or "mail
// (closed)". The view's own sPopUp() pointer decides the state, so a popup that the view has let
// go counts as closed even if the object still exists. With no list set, nothing is recorded.
void note(const QString &what)
{
    if (g_order)
        *g_order << what + (g_view && g_view->sPopUp() ? QStringLiteral(" (open)") : QStringLiteral(" (closed)"));
}

class OrderClipboard : public platform::ClipboardFake {
public:
    void setText(const QString &text) override
    {
        // Noted before the base class stores the text, so the entry shows the chooser as it was
        // when the share began.
        note(QStringLiteral("copy"));
        ClipboardFake::setText(text);
    }
};

class OrderFacebook : public platform::FacebookClientFake {
public:
    void api(const QString &method, const QVariantMap &params, PostCallback callback) override
    {
        note(QStringLiteral("post"));
        // The base fake still gets the call, because answers() reads its list of calls after the
        // post.
        FacebookClientFake::api(method, params, std::move(callback));
    }
};

class OrderOpener : public platform::UrlOpenerFake {
public:
    bool openUrl(const QUrl &url) override
    {
        note(QStringLiteral("mail"));
        // The base fake's answer is passed on, which lets desktopMailWithoutAMailProgram() play a
        // desktop that cannot open the mail link.
        return UrlOpenerFake::openUrl(url);
    }
};
} // namespace

// Every test gets its own folders, fakes, window and navigator from init() and loses them in
// cleanup(). A test opens a catalog view with open(), or a sample catalog, drives it with the
// pointer or with dispatched events, then reads the view's timers, ring and chooser and what the
// fakes recorded.
class TestLongPress : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pressTimeline();
    void timing_data();
    void timing();
    void secondPressDuringTheWaitKeepsTheWait();
    void forbiddenSharingHearsNoPresses_data();
    void forbiddenSharingHearsNoPresses();
    void answers_data();
    void answers();
    void desktopMailWithoutAMailProgram();
    void chooserStaysCentredWhenTheWindowResizes();
    void notScrollKeepsPagingOff();
    void inactiveViewOpensNoChooser();
    void samplePageLongPress();
    void groupButtonLongPress_data();
    void groupButtonLongPress();

private:
    // The defaults give a catalog that may be shared and paged, with timers cut to 40 and 60 ms.
    // Returns null if the view could not be pushed.
    CatalogContentView *open(bool catalogNotShare = false, bool notScroll = false, bool shortTimers = true);
    // a real press and release on the page, at a point of the window
    void press(const QPoint &at = QPoint(300, 200));
    void release(const QPoint &at = QPoint(300, 200));
    // a press the pointer cannot make: one more finger while the first is down
    void secondFinger(const QPointF &at);
    void moveMouse(int times);
    // Presses and leaves the pointer down, so the caller has to release it. Returns null if no
    // chooser is open within two seconds.
    SharePopup *holdUntilChooser();
    Page *openSamplePage(const QString &pageId, bool notScroll);

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its child, and the view is reached through it, so both pointers are
    // dead once m_window is reset.
    ViewNavigator *m_nav = nullptr;
    CatalogContentView *m_view = nullptr;
    QStringList m_order;
    // These three point at fakes whose ownership has passed to the platform classes through
    // install(). They are for setting up and reading the fakes and must not be deleted here.
    OrderFacebook *m_facebook = nullptr;
    OrderClipboard *m_clipboard = nullptr;
    OrderOpener *m_opener = nullptr;
};

// The order matters: the folders exist before the configuration is read from them, the fakes are
// in place before a view can share, and the window is on screen before a test sends it pointer
// events.
void TestLongPress::init()
{
    m_folders = std::make_unique<PlayerState>();
    installDesktopDevice();
    auto facebook = std::make_unique<OrderFacebook>();
    // The raw pointer is taken before the move into install(), since the unique_ptr is empty
    // afterwards.
    m_facebook = facebook.get();
    // With a session already in place, the Facebook answer can go straight to the post that
    // answers() expects.
    m_facebook->session = platform::FacebookSession{QStringLiteral("1"), QStringLiteral("Eva"), QStringLiteral("Luna"),
                                                    QStringLiteral("t")};
    platform::FacebookClient::install(std::move(facebook));
    auto clipboard = std::make_unique<OrderClipboard>();
    m_clipboard = clipboard.get();
    platform::Clipboard::install(std::move(clipboard));
    auto opener = std::make_unique<OrderOpener>();
    m_opener = opener.get();
    platform::UrlOpener::install(std::move(opener));
    // The copied links come from this entry: host srv, port 8080 and folder cat give the
    // "srv:8080/cat/" that the copy tests compare with.
    Configuracion::setBuiltInServersForTests(QStringLiteral("L|srv|8080|cat|webQzm"));
    QVERIFY(QDir().mkpath(m_folders->folders().documents() + QStringLiteral("/Qorvane")));
    Configuracion::cargar(m_folders->folders().documents() + QStringLiteral("/Qorvane"), QString());
    Configuracion::configurarDatos(QStringLiteral("eva"), Configuracion::getServers().first(), QStringLiteral("pw"),
                                   false, QString(), false);
    // The device screen is given the same size as the window and the catalog, 1024 by 768, so the
    // page needs no scaling to fit.
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    // Without a transition, a pushed view is in place at once and the tests need not wait for an
    // animation.
    m_nav->setTransitionDuration(0);
    m_nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    m_window->show();
    // Pointer events go through the native window, so it has to be exposed before the first press.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_order.clear();
    g_order = &m_order;
}

// Taken down from the outside in. The globals go first, so nothing is recorded during the
// teardown; the window goes with its views while the catalog they show still exists; the folders
// go last.
void TestLongPress::cleanup()
{
    g_order = nullptr;
    g_view = nullptr;
    m_view = nullptr;
    m_window.reset();
    m_catalog.reset();
    m_folders.reset();
}

// Builds a catalog of three pages and pushes a view for it. Both flags are set on the catalog
// before the view exists, so the view finds them from its start.
CatalogContentView *TestLongPress::open(bool catalogNotShare, bool notScroll, bool shortTimers)
{
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(SCHEDULER);
    m_catalog->setIdCatalogo(QStringLiteral("301"));
    m_catalog->setNombre(QStringLiteral("Compartir"));
    m_catalog->setOrientation(QStringLiteral("H"));
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    m_catalog->setNotShare(catalogNotShare);
    m_catalog->setNotScroll(notScroll);
    QStringList rows;
    for (int i = 1; i <= 3; ++i)
        rows << pageRow(SCHEDULER, QString::number(1000 + i), QString::number(i));
    // The loop has made rows for pages 1001, 1002 and 1003, numbered 1 to 3. The presses at the
    // default point therefore land on page 1, which the tests reach as slotAt(1).
    m_catalog->buildStructure(rows);
    // The factory below passes no catalog to the view, so the current one must be set before the
    // push.
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    m_view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    if (!m_view)
        return nullptr;
    m_view->fadeDuration = 0;
    m_view->barFadeDuration = 0;
    // The shortened run takes about 100 ms from press to chooser instead of 1050 ms.
    // pressTimeline() asks for the real intervals.
    if (shortTimers) {
        m_view->pressDelayer().setInterval(40);
        m_view->pressTimer().setInterval(60);
    }
    g_view = m_view;
    // QTRY_VERIFY leaves its function with a bare return, which a function that returns a pointer
    // cannot have, so it sits in a lambda of its own. A timeout marks the test as failed, and
    // open() still returns the view.
    [this] { QTRY_VERIFY(!m_view->isSettling()); }();
    return m_view;
}

void TestLongPress::press(const QPoint &at) { PointerInput(m_window.get()).press(at); }

void TestLongPress::release(const QPoint &at) { PointerInput(m_window.get()).release(at); }

// Dispatches the press event itself on the first slot. The last argument makes it bubble, so the
// view hears it just as it hears a press from the pointer.
void TestLongPress::secondFinger(const QPointF &at)
{
    ItemSelectEvent e(ItemSelectEvent::ITEM_MOUSE_DOWN, at, true);
    EventListeners::dispatch(m_view->slotAt(1), e);
}

void TestLongPress::moveMouse(int times)
{
    // Each step differs from the one before, since i % 5 changes every time: (300, 200), (301,
    // 201), (302, 202), (303, 200) and so on. The pointer stays within 4 by 2 pixels of the press,
    // so the moves are counted as moves and do not become a swipe.
    for (int i = 0; i < times; ++i)
        QTest::mouseMove(m_window->windowHandle(), QPoint(300 + i % 5, 200 + i % 3));
}

SharePopup *TestLongPress::holdUntilChooser()
{
    press();
    if (!QTest::qWaitFor([this] { return m_view->sPopUp() && m_view->sPopUp()->isOpen(); }, 2000))
        return nullptr;
    return m_view->sPopUp();
}

// Opens the sample catalog at one page and waits until the view rests there. Returns null on any
// failed step. The timers keep the view's own intervals, which groupButtonLongPress() needs for
// its first tap.
Page *TestLongPress::openSamplePage(const QString &pageId, bool notScroll)
{
    // sample catalog 201 as the build drew it, which allows sharing
    loadSampleCatalog(m_catalog, m_folders->folders().documents(), QStringLiteral("201"),
                      QStringLiteral("Colección Primavera"));
    if (!m_catalog || m_catalog->notShare())
        return nullptr;
    // Set before the view is pushed, so that it starts with paging on or off as asked.
    m_catalog->setNotScroll(notScroll);
    Page *page = m_catalog->pagesMap().value(pageId);
    if (!page)
        return nullptr;
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    m_view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    if (!m_view)
        return nullptr;
    g_view = m_view;
    m_view->fadeDuration = 0;
    m_view->barFadeDuration = 0;
    // The index counts from 0 and nroPaginaVisible() from 1, so index 4 is reached when the view
    // reports page 5.
    const int index = int(m_catalog->pagesArr().indexOf(page));
    if (!QTest::qWaitFor([this] { return !m_view->isSettling(); }))
        return nullptr;
    // The jump waits for the first settling to end. After it both conditions are needed, because a
    // view at rest may still be on the old page.
    m_view->jumpToIndex(index);
    if (!QTest::qWaitFor([this, index] { return !m_view->isSettling() && m_view->nroPaginaVisible() == index + 1; }))
        return nullptr;
    return page;
}

void TestLongPress::pressTimeline()
{
    // the view's own intervals
    QVERIFY(open(false, false, false));
    QCOMPARE(m_view->pressDelayer().interval(), 400);
    QCOMPARE(m_view->pressTimer().interval(), 650);
    QStringList order;
    // Owner of the listener and of both connections. It is declared after the list they write to,
    // so it is destroyed first and no callback can outlive the locals it captured.
    QObject context;
    EventListeners::listen(m_view, ItemSelectEvent::ITEM_MOUSE_DOWN, &context, [&](BubblingEvent &e) {
        order << QStringLiteral("down");
        // The event bubbles up to the view, and its target remains the slot that was pressed.
        QCOMPARE(e.target(), m_view->slotAt(1));
    });
    // each timer's end, seen after the view has handled it
    connect(&m_view->pressDelayer(), &QTimer::timeout, &context, [&] {
        order << QStringLiteral("ring");
        QVERIFY(m_view->touchLoader()->isVisible());
        QVERIFY(m_view->pressTimer().isActive());
    });
    connect(&m_view->pressTimer(), &QTimer::timeout, &context, [&] {
        order << QStringLiteral("chooser");
        QVERIFY(m_view->sPopUp() && m_view->sPopUp()->isOpen());
    });
    // No event loop runs between this press and the next check, so "down" has to be delivered
    // within the call itself.
    press();
    // the page has the press with the press itself, and the 400 ms wait starts from it
    QCOMPARE(order, QStringList{"down"});
    QVERIFY(m_view->pressDelayer().isActive());
    QVERIFY(!m_view->touchLoader()->isVisible());
    // the ring 400 ms on, the chooser 650 ms after the ring
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"down", "ring"}), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"down", "ring", "chooser"}), 2000);
    QVERIFY(!m_view->touchLoader()->isVisible());
    release();
}

void TestLongPress::timing_data()
{
    // Steps separated by commas, played after the press. "wait" lasts until the ring shows,
    // "moveN" sends N small moves, "swipe" drags the page and "release" lets go. An empty script
    // just holds.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("chooser");
    // the press is always at (300, 200) on page 1
    QTest::newRow("release before the wait ends") << "release" << false;
    QTest::newRow("held") << "" << true;
    QTest::newRow("release during the animation") << "wait,release" << false;
    // This row and the next mark the limit from both sides: eight moves under the ring are
    // tolerated, the ninth ends the press.
    QTest::newRow("eight moves during the animation") << "wait,move8" << true;
    QTest::newRow("ninth move cancels") << "wait,move9" << false;
    // Twenty moves would be far over the limit if they counted. The chooser still opens, so the
    // count concerns moves made under the ring.
    QTest::newRow("moves during the wait do not count") << "move20" << true;
    QTest::newRow("a swipe of the pager drops the chooser") << "wait,swipe" << false;
    QTest::newRow("a swipe during the wait") << "swipe" << false;
}

void TestLongPress::timing()
{
    QFETCH(QString, script);
    QFETCH(bool, chooser);
    QVERIFY(open());
    // the animation's run is lengthened so that every step of the script
    // falls inside it
    m_view->pressTimer().setInterval(400);
    press();
    // Skipping empty parts turns the empty script into no steps at all, rather than one step
    // without a name.
    for (const QString &step : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("release")) {
            release();
        } else if (step == QLatin1String("wait")) {
            QTRY_VERIFY(m_view->pressTimer().isActive());
            QVERIFY(m_view->touchLoader()->isVisible());
            // The press was made in window coordinates and the ring lies in the view, so the point
            // is mapped before the centres are compared.
            QCOMPARE(QRectF(m_view->touchLoader()->geometry()).center(),
                     QPointF(m_view->mapFrom(m_window.get(), QPoint(300, 200))));
            QCOMPARE(m_view->longClickReference(), m_view->slotAt(1));
        } else if (step.startsWith(QLatin1String("move"))) {
            // The number follows the four letters of "move", so "move20" gives 20.
            moveMouse(step.mid(4).toInt());
        } else if (step == QLatin1String("swipe")) {
            // the held pointer moves on and turns the page
            PointerInput(m_window.get()).move(QPoint(100, 200));
            QVERIFY(m_view->listaScroller()->isDragging());
            // The drag sets this flag while the ring is still running, and the chooser must then
            // stay shut although the pointer is still held.
            QVERIFY(m_view->preventSharePopup());
        }
    }
    if (chooser) {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->sPopUp() && m_view->sPopUp()->isOpen(), 2000);
        QVERIFY(!m_view->touchLoader()->isVisible());
        // Paging is off while the chooser is open, so a drag cannot turn the page behind it.
        // answers() checks that it comes back on.
        QCOMPARE(m_view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_OFF);
        QCOMPARE(m_view->longClickReference(), m_view->slotAt(1));
        QCOMPARE(m_view->sPopUp()->getStyle(QStringLiteral("backgroundAlpha")), QStringLiteral("0"));
        // modal over the view and centred on it
        QVERIFY(m_view->sPopUp()->isModal());
        QCOMPARE(m_view->sPopUp()->geometry().center(),
                 m_view->sPopUp()->parentWidget()->mapFrom(m_window.get(),
                                                           m_view->mapTo(m_window.get(), m_view->rect().center())));
        release();
    } else {
        // A script that ends in "release" has already let go. The others still hold the pointer,
        // and after a swipe it is at (100, 200), so it is lifted there and not at the place of the
        // press.
        if (!script.endsWith(QLatin1String("release")))
            release(script.endsWith(QLatin1String("swipe")) ? QPoint(100, 200) : QPoint(300, 200));
        // nothing is left running that could open the chooser later
        QTRY_VERIFY(!m_view->pressDelayer().isActive() && !m_view->pressTimer().isActive());
        // Lets queued events run, then looks at the timers again: a late event could have started
        // one after the first check.
        QVERIFY(waitPastPostedEvents());
        QVERIFY(!m_view->sPopUp());
        QVERIFY(!m_view->pressDelayer().isActive() && !m_view->pressTimer().isActive());
        QVERIFY(!m_view->touchLoader()->isVisible());
        QCOMPARE(m_view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_ON);
    }
}

void TestLongPress::secondPressDuringTheWaitKeepsTheWait()
{
    QVERIFY(open());
    // Back to 400 ms, since the short interval would leave no room to place a second press in the
    // middle of the wait.
    m_view->pressDelayer().setInterval(400);
    press(QPoint(100, 100));
    // half of the wait gone, the second finger comes
    QTRY_VERIFY(m_view->pressDelayer().remainingTime() <= 200);
    // remainingTime() gives -1 for a stopped timer, which would also pass the comparison with 200.
    // The timer must therefore be seen running as well, here and after the second press.
    QVERIFY(m_view->pressDelayer().isActive());
    secondFinger(QPointF(500, 300));
    // the wait is not restarted: it ends 400 ms after the first press
    QVERIFY(m_view->pressDelayer().isActive());
    // A restart would have put the remaining time back to about 400 ms.
    QVERIFY2(m_view->pressDelayer().remainingTime() <= 200,
             qPrintable(QString::number(m_view->pressDelayer().remainingTime())));
    QTRY_VERIFY(m_view->pressTimer().isActive());
    // The wait belongs to the first press but the ring follows the latest one: it is centred on
    // (500, 300), not on (100, 100).
    QCOMPARE(QRectF(m_view->touchLoader()->geometry()).center(),
             QPointF(m_view->mapFrom(m_window.get(), QPoint(500, 300))));
    // The second finger was just a dispatched event, so the pointer has one press to lift.
    release(QPoint(100, 100));
}

void TestLongPress::forbiddenSharingHearsNoPresses_data()
{
    // Either setting alone is enough to forbid sharing, so the rows cover each by itself and both
    // together.
    QTest::addColumn<bool>("serverNotShare");
    QTest::addColumn<bool>("catalogNotShare");
    QTest::newRow("server") << true << false;
    QTest::newRow("catalog") << false << true;
    QTest::newRow("both") << true << true;
}

void TestLongPress::forbiddenSharingHearsNoPresses()
{
    QFETCH(bool, serverNotShare);
    QFETCH(bool, catalogNotShare);
    // Set before open(), as the view decides about listening for presses while it opens.
    Configuracion::setNotShare(serverNotShare ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(open(catalogNotShare));
    QVERIFY(!m_view->isListeningPresses());
    // With no listener attached, a press has nothing to start. The checks below confirm it with a
    // real one.
    QVERIFY(!EventListeners::hasListener(m_view, ItemSelectEvent::ITEM_MOUSE_DOWN));
    QVERIFY(!EventListeners::hasListener(m_view, ItemSelectEvent::ITEM_MOUSE_UP));
    press();
    QVERIFY(!m_view->pressDelayer().isActive());
    // no timer runs that could open the chooser later
    QVERIFY(waitPastPostedEvents());
    QVERIFY(!m_view->pressDelayer().isActive() && !m_view->pressTimer().isActive());
    QVERIFY(!m_view->touchLoader()->isVisible());
    QVERIFY(!m_view->sPopUp());
    release();
}

void TestLongPress::answers_data()
{
    QTest::addColumn<QString>("answer");
    // The exact entries note() should have made. The word in brackets tells whether the share ran
    // before or after the chooser closed, and an empty list means that nothing was shared.
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("copy shares before the close") << ShareEvent::COPY_EVENT << QStringList{"copy (open)"} << false;
    QTest::newRow("facebook closes first") << ShareEvent::FACEBOOK_EVENT << QStringList{"post (closed)"} << false;
    QTest::newRow("desktop mail closes first") << ShareEvent::MAIL_EVENT << QStringList{"mail (closed)"} << false;
    QTest::newRow("share sheet on the desktop shares nothing") << ShareEvent::ANDROID_SHARE << QStringList{} << false;
    QTest::newRow("cancel") << Constants::CLOSE_SHARE_REQUEST << QStringList{} << false;
    QTest::newRow("twitter leaves the chooser open") << ShareEvent::TWITTER_EVENT << QStringList{} << true;
}

void TestLongPress::answers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, order);
    QFETCH(bool, staysOpen);
    QVERIFY(open());
    // The popup is destroyed after most answers, and a QPointer turns null by itself when that
    // happens.
    QPointer<SharePopup> popup = holdUntilChooser();
    QVERIFY(popup);
    // Cancel is a plain bubbling event without data, while the share answers carry a ShareEvent
    // with its mode. The view listens for both on their way up from the popup.
    if (answer == Constants::CLOSE_SHARE_REQUEST) {
        BubblingEvent e(answer, {}, true);
        EventListeners::dispatch(popup, e);
    } else {
        ShareEvent e(answer, ShareMode::singleItem(), true);
        EventListeners::dispatch(popup, e);
    }
    release();
    // Compared without waiting, so the share has to happen inside the dispatch.
    QCOMPARE(m_order, order);
    if (staysOpen) {
        QVERIFY(popup && popup->isOpen());
        QCOMPARE(m_view->sPopUp(), popup.data());
        return;
    }
    // The view lets go of the popup at once, but the object itself is deleted a little later,
    // hence one plain check and one that waits.
    QVERIFY(!m_view->sPopUp());
    QTRY_VERIFY(!popup);
    QCOMPARE(m_view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_ON);
    if (answer == ShareEvent::COPY_EVENT)
        QCOMPARE(m_clipboard->content, QStringLiteral("srv:8080/cat/") + m_view->slotAt(1)->page()->fileName());
    if (answer == ShareEvent::FACEBOOK_EVENT)
        QVERIFY(m_facebook->calls.last().startsWith(QStringLiteral("api:/me/feed")));
}

void TestLongPress::desktopMailWithoutAMailProgram()
{
    // The opener now reports that no program took the mail link.
    m_opener->handled = false;
    QVERIFY(open());
    QPointer<SharePopup> popup = holdUntilChooser();
    QVERIFY(popup);
    popup->timer.setInterval(20);
    QWidget *mail = popup->eMailButton();
    // A real click on the button, so the path from the button to the mail link is covered too,
    // unlike in answers(), which sends the event itself.
    QTest::mouseClick(mail, Qt::LeftButton, {}, mail->rect().center());
    QTRY_VERIFY(!popup);
    QCOMPARE(m_order, QStringList{QStringLiteral("mail (closed)")});
    // the user is told, not left with nothing
    MessagePopUp *message = nullptr;
    // The search is repeated on every try, because the message does not exist yet when the waiting
    // starts.
    QTRY_VERIFY((message = m_window->findChild<MessagePopUp *>(QStringLiteral("noMailProgram")))
                && message->isVisible());
    QCOMPARE(message->firstLabel()->text(), SocialShareHelper::NO_MAIL_PROGRAM);
    // both lines are read whole, none is cut at the popup's sides
    for (QLabel *line : {message->firstLabel(), message->secondLabel()}) {
        QVERIFY(line->isVisible());
        QVERIFY(!line->text().isEmpty());
        // The width of the whole text in the label's font must fit inside the label, otherwise its
        // end would be cut off.
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
                 qPrintable(line->text()));
        QVERIFY(message->rect().contains(line->geometry()));
    }
    QPointer<MessagePopUp> guard(message);
    QTest::mouseClick(message->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!guard);
    // The press has run its whole course, so paging must be on again even though the mail failed.
    QCOMPARE(m_view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_ON);
}

void TestLongPress::chooserStaysCentredWhenTheWindowResizes()
{
    // the views fill the window through its layout, as in the player
    auto *layout = new QVBoxLayout(m_window.get());
    // Without margins the navigator gets the full window, and the view's size can be compared with
    // the window's directly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nav);
    QVERIFY(open());
    QPointer<SharePopup> popup = holdUntilChooser();
    QVERIFY(popup);
    // Letting go does not close the chooser; it stays open through all the resizes below.
    release();
    for (const QSize size : {QSize(1200, 900), QSize(900, 640), QSize(1024, 768)}) {
        m_window->resize(size);
        // The layout passes the new size on through events, so the chooser is measured once the
        // view has it.
        QTRY_COMPARE(m_view->size(), size);
        const QPoint centre = popup->mapTo(m_window.get(), popup->rect().center());
        // One pixel is allowed for rounding: QRect::center() of a width of 1200 gives 599, while
        // 1200 / 2 is 600.
        QVERIFY2(qAbs(centre.x() - size.width() / 2) <= 1 && qAbs(centre.y() - size.height() / 2) <= 1,
                 qPrintable(QStringLiteral("%1x%2: chooser centred at %3,%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(centre.x())
                                .arg(centre.y())));
        QVERIFY(m_window->rect().contains(popup->geometry()));
    }
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton, {}, popup->cancelButton()->rect().center());
    QTRY_VERIFY(!popup);
}

void TestLongPress::notScrollKeepsPagingOff()
{
    QVERIFY(open(false, true));
    // One view goes through three rounds, each ending the chooser in a different way. Opening it
    // again in the next round also shows that presses are still heard while paging is off.
    for (const QString &answer : {Constants::CLOSE_SHARE_REQUEST, ShareEvent::COPY_EVENT, ShareEvent::MAIL_EVENT}) {
        SharePopup *popup = holdUntilChooser();
        QVERIFY(popup);
        if (answer == Constants::CLOSE_SHARE_REQUEST) {
            BubblingEvent e(answer, {}, true);
            EventListeners::dispatch(popup, e);
        } else {
            ShareEvent e(answer, ShareMode::singleItem(), true);
            EventListeners::dispatch(popup, e);
        }
        QVERIFY2(!m_view->sPopUp(), qPrintable(answer));
        // Closing the chooser must bring back the catalog's own setting, not simply switch paging
        // on.
        QCOMPARE(m_view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_OFF);
        // Lifts the pointer so that the next round starts with a fresh press.
        release();
    }
}

void TestLongPress::inactiveViewOpensNoChooser()
{
    QVERIFY(open());
    press();
    QTRY_VERIFY(m_view->pressTimer().isActive());
    // kept under the next view, as under the full screen document, so its
    // timers could still fire once it is covered
    m_view->setDestructionPolicy(NavigatorView::DestructionPolicy::Never);
    const QPointer<CatalogContentView> covered = m_view;
    m_nav->pushView(QStringLiteral("other"), [] { return new HomeStandIn; });
    QVERIFY(!m_view->isListeningPresses());
    // Checked straight after the push: covering the view stops the running timer itself, rather
    // than letting it end without effect.
    QVERIFY(!m_view->pressTimer().isActive());
    // no timer runs that could open the chooser later
    QVERIFY(waitPastPostedEvents());
    QVERIFY(!m_view->pressDelayer().isActive() && !m_view->pressTimer().isActive());
    // Shows that the policy kept the view alive, so the missing chooser is due to its being
    // covered and not to its deletion.
    QVERIFY(covered);
    QVERIFY(!m_view->isActive());
    QVERIFY(!m_view->sPopUp());
    QVERIFY(!m_view->touchLoader()->isVisible());
    release();
}

void TestLongPress::samplePageLongPress()
{
    // the first sample catalog, which allows sharing, as the build drew it
    loadSampleCatalog(m_catalog, m_folders->folders().documents(), QStringLiteral("201"),
                      QStringLiteral("Colección Primavera"));
    // A failed check inside the loader returns from the loader alone, so the failure has to be
    // asked for here before the catalog is used.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!m_catalog->notShare());
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    m_view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(m_view);
    g_view = m_view;
    m_view->fadeDuration = 0;
    m_view->barFadeDuration = 0;
    m_view->pressDelayer().setInterval(40);
    m_view->pressTimer().setInterval(60);
    QTRY_VERIFY(!m_view->isSettling());
    QVERIFY(m_view->isListeningPresses());
    // a real press held on the page
    QWidget *viewport = m_view->listaScroller()->viewport();
    // This pointer works in the coordinates of the pager's viewport, unlike press() and release(),
    // which use the window's.
    PointerInput pointer(viewport);
    const QPoint at = viewport->rect().center() + QPoint(0, 150);
    pointer.press(at);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->sPopUp() && m_view->sPopUp()->isOpen(), 3000);
    QVERIFY(m_view->longClickReference());
    QVERIFY(waitPastPostedEvents());
    QVERIFY(saveScreenshot(m_window.get(), QStringLiteral("screenshot-catalogview-share.png")));
    // The button goes up before the click, so the click on Copy is a complete press and release of
    // its own.
    pointer.release(at);
    QTest::mouseClick(m_view->sPopUp()->copyButton(), Qt::LeftButton);
    QVERIFY(!m_view->sPopUp());
    QVERIFY(m_clipboard->content.startsWith(QStringLiteral("srv:8080/cat/")));
}

void TestLongPress::groupButtonLongPress_data()
{
    QTest::addColumn<bool>("notScroll");
    // with paging on or off, the page has each press at once
    QTest::newRow("paging on") << false;
    QTest::newRow("paging off") << true;
}

void TestLongPress::groupButtonLongPress()
{
    QFETCH(bool, notScroll);
    Page *page = openSamplePage(QStringLiteral("5211"), notScroll);
    QVERIFY(page);
    QVERIFY(m_view->isListeningPresses());
    // Finds a button of the page by the id of its content. Buttons already gone and buttons
    // without a resource are skipped, and null means no match.
    auto buttonOf = [page](const char *id) -> GroupButton * {
        for (const QPointer<GroupButton> &b : page->groupButtonsArr())
            if (b && b->resource && b->resource->idContent() == QLatin1String(id))
                return b;
        return nullptr;
    };
    GroupButton *tapped = buttonOf("21001"), *held = buttonOf("21003"), *next = buttonOf("21002");
    QVERIFY(tapped && held && next);
    CatalogPager *pager = m_view->listaScroller();
    QWidget *viewport = pager->viewport();
    // Takes the middle of the button's tap area from item to scene to viewport coordinates, which
    // is where the pointer works. It is asked for afresh at each use, so it follows the page's
    // current position.
    auto faceCentre = [pager](GroupButton *b) {
        IconTapArea *face = b->face()->buttonContainer();
        return pager->mapFromScene(face->mapToScene(face->boundingRect().center()));
    };

    // released within the 400 ms wait: the overlay opens as for any tap, no chooser
    PointerInput pointer(viewport);
    QPoint at = faceCentre(tapped);
    pointer.press(at);
    QVERIFY(m_view->pressDelayer().isActive());
    pointer.release(at);
    QVERIFY(!m_view->pressDelayer().isActive());
    QVERIFY(!m_view->pressTimer().isActive());
    QTRY_VERIFY(tapped->multimediaReady());
    QVERIFY(!m_view->sPopUp());
    // The release also clears the remembered target, so a short tap leaves nothing that a later
    // chooser could share.
    QVERIFY(!m_view->longClickReference());
    QVERIFY(!m_view->touchLoader()->isVisible());

    // held: the press animation under the finger, then the chooser for the button
    m_view->pressDelayer().setInterval(40);
    m_view->pressTimer().setInterval(60);
    at = faceCentre(held);
    pointer.press(at);
    QTRY_VERIFY(m_view->pressTimer().isActive());
    // The target is the button itself, not the page slot it lies on. That decides what the chooser
    // shares.
    QCOMPARE(m_view->longClickReference(), held);
    QCOMPARE(QRectF(m_view->touchLoader()->geometry()).center(), QPointF(viewport->mapTo(m_view, at)));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->sPopUp() && m_view->sPopUp()->isOpen(), 3000);
    QVERIFY(!m_view->touchLoader()->isVisible());
    // Saved in one of the two rows, so the second run does not write over the picture.
    if (!notScroll)
        QVERIFY(saveScreenshot(m_window.get(), QStringLiteral("screenshot-catalogview-groupshare.png")));
    // letting go under the chooser opens no overlay
    pointer.release(at);
    // No display object means that no overlay was built for the held button.
    QVERIFY(!held->resource->displayObject());
    QVERIFY(m_view->sPopUp());
    QTest::mouseClick(m_view->sPopUp()->copyButton(), Qt::LeftButton);
    QVERIFY(!m_view->sPopUp());
    // The link names the button's own file and not the page's, which shows that the remembered
    // target was used.
    QCOMPARE(m_clipboard->content, QStringLiteral("srv:8080/cat/uploads/r201_21_despliega.jpg"));

    // the next tap on the page goes to the button under it, not to the one held before
    pointer.press(faceCentre(next));
    pointer.release(faceCentre(next));
    QTRY_VERIFY(next->multimediaReady());
    // Checked again after the next tap, in case the earlier hold had left an opening pending for
    // the wrong button.
    QVERIFY(!held->resource->displayObject());
    QVERIFY(!m_view->pressDelayer().isActive() && !m_view->pressTimer().isActive());
}

QTEST_MAIN(TestLongPress)
#include "tst_longpress.moc"
