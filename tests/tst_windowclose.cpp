// Closing the player's window while a catalog is open, whatever is under way
// on it: the program ends, what the catalog's statistics hold so far is kept
// in a file, and nothing stays on the stage.
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/MessagePopUp.h"
#include "components/SharePopup.h"
#include "components/share/ShareSocialButton.h"
#include "platform/FacebookClient.h"
#include "platform/UrlOpener.h"
#include "platform/WebView.h"
#include "support/PlayerState.h"
#include "support/PointerInput.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/StatisticsSupport.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace RowFixtures;

namespace {
const QString SCHEDULER = QStringLiteral("7401");

// Lies at the bottom of the navigator, so that the catalog is opened on top of another view.
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};
} // namespace

// Builds a whole player window with a three-page catalog for each row, brings the catalog into one
// state, closes the window through the event loop and then reads the statistics file left behind.
class TestWindowClose : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closeWithTheCatalogOpen_data();
    void closeWithTheCatalogOpen();

private:
    // The window system's close, once the program runs its loop; false when
    // the loop did not end.
    [[nodiscard]] bool closeWindowAndRun();

    // Destroyed in reverse order if cleanup() has not done it: window first, then the catalog its
    // views show, and the folders last.
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window through its layout parent, so it must not be used once m_window is
    // reset.
    ViewNavigator *m_nav = nullptr;
    // This and the opener below are only borrowed: ownership passes to the installed client, and
    // the pointers serve to steer the fakes and read their calls.
    platform::FacebookClientFake *m_facebook = nullptr;
    platform::UrlOpenerFake *m_opener = nullptr;
    // Milliseconds added to the fixed start time of the statistics clock.
    qint64 m_clock = 0;
};

void TestWindowClose::init()
{
    m_state = std::make_unique<PlayerState>();
    installDesktopDevice();
    platform::WebViewFake::installFactory();
    auto facebook = std::make_unique<platform::FacebookClientFake>();
    // Taken before the move, which leaves the unique_ptr empty.
    m_facebook = facebook.get();
    platform::FacebookClient::install(std::move(facebook));
    auto opener = std::make_unique<platform::UrlOpenerFake>();
    m_opener = opener.get();
    platform::UrlOpener::install(std::move(opener));
    // Has to precede getServers().first() below, which needs at least one server in the list.
    Configuracion::setBuiltInServersForTests(QStringLiteral("L|srv|8080|cat|webQzm"));
    const QString product = m_state->folders().documents() + QStringLiteral("/Qorvane");
    QVERIFY(QDir().mkpath(product));
    Configuracion::cargar(product, QString());
    Configuracion::configurarDatos(QStringLiteral("eva"), Configuracion::getServers().first(), QStringLiteral("pw"),
                                   false, QString(), true);
    Configuracion::setSendStatistics(QStringLiteral("1"));
    // each recorded event one second after the one before
    m_clock = 0;
    // Time advances by one second per reading, not with real time, so the stored durations depend
    // only on how many readings are made. The first reading gives 10:00:01; one extra reading
    // between opening and closing would lengthen the results by 1000.
    StatisticsHelper::setClock([this] {
        m_clock += 1000;
        return QDateTime(QDate(2026, 5, 1), QTime(10, 0)).addMSecs(m_clock);
    });
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;

    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_nav = new ViewNavigator(m_window.get());
    // Views change without an animation, so no transition is under way when the window is closed.
    m_nav->setTransitionDuration(0);
    layout->addWidget(m_nav);
    m_window->resize(1024, 768);
    m_nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    m_window->show();
    // Also makes sure that the native window exists, which closeWindowAndRun() needs.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(SCHEDULER);
    m_catalog->setIdCatalogo(QStringLiteral("401"));
    m_catalog->setNombre(QStringLiteral("Cerrar"));
    m_catalog->setOrientation(QStringLiteral("H"));
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    QStringList rows;
    // Gives pages 2001, 2002 and 2003 with orders 1, 2 and 3; the page shown first is the one
    // reported as PAGETIME1.
    for (int i = 1; i <= 3; ++i)
        rows << pageRow(SCHEDULER, QString::number(2000 + i), QString::number(i));
    m_catalog->buildStructure(rows);
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
}

void TestWindowClose::cleanup()
{
    // The window goes before the catalog because its views work on it, and the folders go last.
    // After a completed test the window is already gone, and resetting it again does nothing.
    m_window.reset();
    m_catalog.reset();
    m_state.reset();
}

bool TestWindowClose::closeWindowAndRun()
{
    // Without quit-on-last-window the loop would run until the time limit, and without a native
    // window there is nothing to close, so both end the attempt early.
    if (!QGuiApplication::quitOnLastWindowClosed() || !m_window->windowHandle())
        return false;
    QWindow *window = m_window->windowHandle();
    // The close is queued, not called, since a quit requested before exec() starts would have no
    // effect on the loop.
    QTimer::singleShot(0, window, [window] { window->close(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    // Limits the wait to 10 seconds. Exit code 1 tells this case from the normal quit, which
    // returns 0.
    connect(&stillRunning, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    stillRunning.start(10000);
    return QCoreApplication::exec() == 0;
}

void TestWindowClose::closeWithTheCatalogOpen_data()
{
    QTest::addColumn<QString>("underWay");
    // The empty value means that nothing is started before the close. Apart from the press, every
    // other value first opens the share chooser, and "chooser" stops there.
    QTest::newRow("reading a page") << QString();
    QTest::newRow("a press held on the page") << QStringLiteral("press");
    QTest::newRow("share chooser open") << QStringLiteral("chooser");
    QTest::newRow("Facebook sign-in page up") << QStringLiteral("sign-in");
    QTest::newRow("no mail program message") << QStringLiteral("no mail");
}

void TestWindowClose::closeWithTheCatalogOpen()
{
    QFETCH(QString, underWay);
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    // Short delays let a held press take effect within milliseconds instead of at its usual pace.
    view->pressDelayer().setInterval(40);
    view->pressTimer().setInterval(60);
    // The press must not come before the view has settled, and the statistics have to be open by
    // then for the close to have something to finish.
    QTRY_VERIFY(!view->isSettling());
    QVERIFY(view->isOpenStatistics());

    PointerInput pointer(m_window.get());
    const QPoint at(300, 200);
    if (!underWay.isEmpty()) {
        pointer.press(at);
        if (underWay == QLatin1String("press")) {
            // The pointer is not released here, so the window closes in the middle of the press.
            QTRY_VERIFY(view->touchLoader()->isVisible());
        } else {
            // The same held press, kept longer, opens the chooser; releasing before it is open
            // would end the press too soon.
            QTRY_VERIFY(view->sPopUp() && view->sPopUp()->isOpen());
            pointer.release(at);
            SharePopup *popup = view->sPopUp();
            popup->timer.setInterval(10);
            if (underWay == QLatin1String("sign-in")) {
                QTest::mouseClick(popup->facebookButton(), Qt::LeftButton);
                QTRY_VERIFY(m_facebook->calls.contains(QStringLiteral("init:") + Public::FACEBOOK_ID));
                // Answers the pending init call with no session, which brings up the sign-in page
                // in a web view. The wait before it is needed, as there is nothing to answer until
                // the call has been made.
                QVERIFY(m_facebook->answerInit(std::nullopt));
                QCOMPARE(platform::WebViewFake::attachedCount(), 1);
            } else if (underWay == QLatin1String("no mail")) {
                // Set before the click, so that the opener reports the mail address as not handled
                // and the message appears.
                m_opener->handled = false;
                QTest::mouseClick(popup->eMailButton(), Qt::LeftButton);
                QTRY_VERIFY(m_window->findChild<MessagePopUp *>(QStringLiteral("noMailProgram")));
            }
        }
    }

    QVERIFY2(closeWindowAndRun(), "the program kept running after its window closed");
    // the catalog shown and its page, as far as they were shown: opened at 1 s
    // and 2 s, closed at 3 s and 4 s by the close of the window
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    QHash<QString, QString> shown;
    // The key joins type and page order, giving CATALOGTIME for the catalog, which has no order,
    // and PAGETIME1 for page 1. The times follow from the clock: 4 s - 1 s = 3000 for the catalog
    // and 3 s - 2 s = 1000 for the page.
    for (const StatisticsRow &row : statisticsRowsInFile(storedStatisticsFile(files.first())))
        shown.insert(rowAttribute(row, QStringLiteral("TYPE")) + rowAttribute(row, QStringLiteral("PAG_ORDER")),
                     rowAttribute(row, QStringLiteral("DISPLAY_TIME")));
    QCOMPARE(shown.value(QStringLiteral("CATALOGTIME")), QStringLiteral("3000"));
    QCOMPARE(shown.value(QStringLiteral("PAGETIME1")), QStringLiteral("1000"));
    // Pages 2 and 3 were never shown, so they must not have rows of their own.
    QCOMPARE(shown.size(), 2);
    // The view can still be asked here because closing only ends the loop; the window and its
    // views live until the reset below.
    QVERIFY(!view->isOpenStatistics());

    // the window goes as the program ends: nothing of it stays on the stage
    const QPointer<CatalogContentView> gone = view;
    // Destroys the views with the window at once. In the sign-in row this has to take the attached
    // web view along, which the count after it checks.
    m_window.reset();
    QVERIFY(!gone);
    QCOMPARE(platform::WebViewFake::attachedCount(), 0);
}

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
