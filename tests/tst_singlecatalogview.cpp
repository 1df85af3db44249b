// The single-catalog start mode started from the application object, against
// the local catalog server.
#include "QZM.h"
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/initializer/StartModeCatalog.h"
#include "components/BusyIndicator.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/PlayerFakes.h"
#include "support/Screenshots.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"
#include "util/UpdatesTimerHelper.h"
#include "views/SingleCatalogConfigView.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QUrl>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using View = SingleCatalogConfigView;

namespace {
const QString kQuery = u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s;
const QString kScheduler = u"9501"_s;

// Port 0 lets the system pick a free port. The probe closes when the function returns, so a later
// connection to that number finds no listener and is refused.
quint16 deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The signature, version and frozen flag are what the tests vary; id, scheduler, pages and file
// size stay fixed, so a second call with the same signature yields the same file names. The
// settings XML is percent-encoded before it goes into the catalog.
SyncFixture::Catalog catalogAt(const QString &firma, const QString &version = u"1"_s, bool frozen = false)
{
    SyncFixture::Catalog c;
    c.id = u"501"_s;
    c.scheduler = kScheduler;
    c.firma = firma;
    c.cover = u"solo.jpg"_s;
    c.pages = {u"s1.jpg"_s, u"s2.jpg"_s};
    c.fileSize = 512;
    c.version = version;
    if (frozen)
        c.settings = QString::fromLatin1(QUrl::toPercentEncoding(u"<settings catalogoFreezado=\"true\"/>"_s));
    return c;
}

// Catalog queries since the last reset: the header alone, or the header and the body
int catalogQueries(CatalogServer &server)
{
    // A start that finds nothing to download leaves 1 here, and one that fetches the catalog
    // leaves 2.
    int n = 0;
    for (const QJsonValue &v : server.requests())
        if (v.toObject().value(u"query"_s).toString().contains(kQuery))
            ++n;
    return n;
}

// Counts GET requests, which the tests take as content file downloads.
int fileRequests(CatalogServer &server)
{
    int n = 0;
    for (const QJsonValue &v : server.requests())
        if (v.toObject().value(u"method"_s).toString() == u"GET"_s)
            ++n;
    return n;
}
} // namespace

class TestSingleCatalogView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartDownloadsThenOpens();
    void secondStart_data();
    void secondStart();
    void offlineStartOpensStoredCopy();
    void offlineWithNothingStored();
    void unknownCatalogAlerts();
    void failedDownloadKeepsSignatureAndRetryClearsIt();
    void cancelDuringDownload();
    void databaseFailureOffersRetry();
    void productFolderCannotBeMade();
    void windowCloseEndsTheProgram_data();
    void windowCloseEndsTheProgram();
    void keys();

private:
    void writeFixture(const QString &firma, const QString &version = u"1"_s, bool frozen = false);
    View *startApp();
    View *view() const;
    void screenshot(const QString &name);

    // Declared first and so destroyed last, after the server that reads from it. The folder is
    // shared by all tests of the class; init() writes the S-1 catalog into it again before each
    // one.
    QTemporaryDir m_fixtureDir;
    std::unique_ptr<CatalogServer> m_server;
    PlayerFakes m_fakes;
    std::unique_ptr<QZM> m_app;
    // Becomes null by itself when the view is deleted, which lets a test prove that the view is
    // still alive.
    QPointer<View> m_view;
};

// Each call writes into the same folder, so a second call changes the catalog the account
// SINGLECATALOG gets. A server that is already running has to be told through switchFixtures(). A
// failed check returns from this helper only, not from the calling test.
void TestSingleCatalogView::writeFixture(const QString &firma, const QString &version, bool frozen)
{
    SyncFixture fixture(m_fixtureDir.path());
    fixture.addCatalog(catalogAt(firma, version, frozen));
    fixture.addAccount({u"SINGLECATALOG"_s, QString(), u"IDX-S"_s, u"0"_s, u"0"_s, {u"501"_s}, {}});
    QVERIFY(fixture.write());
}

void TestSingleCatalogView::init()
{
    // The order matters: the fixture must be on disk before the server is started on its folder,
    // and the port is known only once the server runs.
    m_fakes.install();
    writeFixture(u"S-1"_s);
    m_server = std::make_unique<CatalogServer>(m_fixtureDir.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    useLocalServerAt(m_server->port());
}

void TestSingleCatalogView::cleanup()
{
    // The application goes first, while the server and the platform fakes it works with still
    // exist.
    m_app.reset();
    m_server.reset();
    m_fakes.remove();
}

// Starts the program as a user would and returns its start view, or null if another view is
// active. Stored files and settings are left alone, so a second call within one test acts as a
// restart of the program.
View *TestSingleCatalogView::startApp()
{
    // Without this reset the assignment below would build the new application while the old one
    // was still alive. The static catalog list outlives the application and is emptied by hand,
    // because tests count its entries.
    m_app.reset();
    Public::catalogsArr = QList<Catalog *>();
    Public::catalogCurrent = QPointer<Catalog>();
    // the test theme: the single-catalog start mode on the server "Local"
    m_app =
        std::make_unique<QZM>(std::make_unique<QzmTheme>(std::make_unique<StartModeCatalog>(u"Local"_s, kScheduler)));
    // Without the transition and the launcher's pauses and fades, the tests wait for the work
    // itself and not for animation.
    m_app->navigator()->setTransitionDuration(0);
    m_app->window()->show();
    m_view = qobject_cast<View *>(m_app->navigator()->activeView());
    if (m_view) {
        m_view->launcher()->stepDelay = 1;
        m_view->launcher()->fadeDuration = 0;
    }
    return m_view;
}

View *TestSingleCatalogView::view() const { return m_view; }

void TestSingleCatalogView::screenshot(const QString &name)
{
    // Pending layout and paint events are handled first, so that the picture shows the current
    // state.
    QApplication::processEvents();
    const QImage shot = m_app->window()->grab().toImage();
    QVERIFY(saveScreenshot(shot, name));
}

void TestSingleCatalogView::firstStartDownloadsThenOpens()
{
    // The first query is held back by 300 ms, so the start view is still looking for updates while
    // the checks and the screenshot below are made.
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 300, 1));
    View *v = startApp();
    QVERIFY(v);
    QCOMPARE(Public::tipoAcceso, Constants::STARTMODE_CATALOG);
    QCOMPARE(Public::selectedIdScheduler, kScheduler);
    QCOMPARE(v->messageLabel()->text(), u"Looking for Updates"_s);
    QVERIFY(v->busyIndicator()->isVisible());
    QVERIFY(!v->eventButton()->isVisible());
    // the fixed account on the start mode's server, nothing remembered
    QCOMPARE(Configuracion::getTerminal(), u"SINGLECATALOG"_s);
    QCOMPARE(Configuracion::getServerSeleccionado()->label, u"Local"_s);
    QVERIFY(!Configuracion::getChkPass());
    QVERIFY(!Configuracion::getSendStatistics());
    QVERIFY(!m_app->actionBar()->isVisible());
    screenshot(u"screenshot-single-catalog-view.png"_s);

    // Polls with the event loop running, up to 10 seconds; download and opening happen inside this
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    QCOMPARE(Configuracion::getFirmaServicio(), u"S-1"_s);
    QVERIFY(Public::everLogued);
    QCOMPARE(Public::catalogsArr.size(), 1);
    Catalog *c = Public::catalogCurrent.get();
    QVERIFY(c);
    QCOMPARE(c->idScheduler(), kScheduler);
    QVERIFY(c->sincronizado());
    // The fixture's own list of content files is the measure: each of them must lie in the uploads
    // folder.
    const QString downloads = platform::Folders::instance().documents() + u"/Qorvane/uploads/"_s;
    for (const QString &name : SyncFixture::contentFiles(catalogAt(u"S-1"_s)))
        QVERIFY2(QFile::exists(downloads + name), qPrintable(name));
    QVERIFY(fileRequests(*m_server) > 0);
    // One query for the header and one for the body, as nothing was stored to compare with.
    QCOMPARE(catalogQueries(*m_server), 2);
    // the view stays alive below the catalog
    QVERIFY(m_view);
    // The start view and the catalog view on top of it.
    QCOMPARE(m_app->navigator()->length(), 2);
}

// The first start stores signature S-1. Offering S-1 again needs no download, S-2 does, and S-2 on
// a frozen catalog does not although the signatures differ.
void TestSingleCatalogView::secondStart_data()
{
    QTest::addColumn<QString>("firma");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<bool>("download");
    QTest::newRow("signature unchanged") << u"S-1"_s << false << false;
    QTest::newRow("signature changed") << u"S-2"_s << false << true;
    QTest::newRow("frozen, newer signature") << u"S-2"_s << true << false;
}

void TestSingleCatalogView::secondStart()
{
    QFETCH(QString, firma);
    QFETCH(bool, frozen);
    QFETCH(bool, download);
    QVERIFY(startApp());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    // Ends the first run. Its files and signature remain, because the fakes are removed only in
    // cleanup().
    m_app.reset();

    // The version follows the signature: 1 for S-1, 2 for S-2.
    writeFixture(firma, firma == u"S-1"_s ? u"1"_s : u"2"_s, frozen);
    QVERIFY(m_server->switchFixtures(m_fixtureDir.path()));
    // Empties the request log so that the counts below belong to the second start alone.
    QVERIFY(m_server->reset());
    useLocalServerAt(m_server->port());
    View *v = startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    // The header is asked for on every online start; the body is a second query made only for a
    // download.
    QCOMPARE(catalogQueries(*m_server), download ? 2 : 1);
    if (!download)
        QCOMPARE(fileRequests(*m_server), 0);
    QVERIFY(!v->eventButton()->isVisible() || download);
    // the stored signature is that of the last complete download
    QCOMPARE(Configuracion::getFirmaServicio(), download ? firma : u"S-1"_s);
    // The frozen row shows the difference between the two values: the catalog in memory carries
    // S-2 from the header, while the stored signature stays S-1 because no files were fetched.
    QCOMPARE(Public::catalogCurrent.get()->firmaCatalogo(), firma);
    QCOMPARE(Public::catalogCurrent.get()->catalogoFreezado(), frozen);
}

// startApp() empties the catalog list and the port refuses connections, so the catalog checked
// here can come only from what the first run stored.
void TestSingleCatalogView::offlineStartOpensStoredCopy()
{
    QVERIFY(startApp());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    m_app.reset();

    useLocalServerAt(deadPort());
    QVERIFY(startApp());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    Catalog *c = Public::catalogCurrent.get();
    QVERIFY(c);
    QCOMPARE(c->idScheduler(), kScheduler);
    QCOMPARE(c->rating(), 0.0);
    QCOMPARE(Configuracion::getFirmaServicio(), u"S-1"_s);
}

void TestSingleCatalogView::offlineWithNothingStored()
{
    // the first header request fails; nothing is stored yet
    QVERIFY(m_server->addFault(kQuery, u"status"_s, 500, 1));
    View *v = startApp();
    QTRY_COMPARE_WITH_TIMEOUT(v->eventButton()->text(), u"Retry"_s, 10000);
    QVERIFY(v->eventButton()->isVisible());
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    QVERIFY(!v->busyIndicator()->isVisible());
    QVERIFY(!v->downloadProgress()->isVisible());
    // The failure leaves the program on its start view and does not open an empty catalog.
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);
    screenshot(u"screenshot-single-catalog-alert.png"_s);

    // Retry asks again, and this time the catalog downloads and opens
    QTest::mouseClick(v->eventButton(), Qt::LeftButton);
    // Checked without waiting: the click handler itself must reset the message and turn the button
    // from Retry into Cancel before it returns.
    QCOMPARE(v->messageLabel()->text(), u"Looking for Updates"_s);
    QCOMPARE(v->eventButton()->text(), u"Cancel"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    QCOMPARE(Configuracion::getFirmaServicio(), u"S-1"_s);
}

// The application is built here and not in startApp(), which fixes the scheduler id to kScheduler.
// The launcher therefore keeps its normal delays, which the wait has to cover.
void TestSingleCatalogView::unknownCatalogAlerts()
{
    // the server knows no catalog of that scheduler id
    m_app = std::make_unique<QZM>(std::make_unique<QzmTheme>(std::make_unique<StartModeCatalog>(u"Local"_s, u"777"_s)));
    m_app->window()->show();
    auto *v = qobject_cast<View *>(m_app->navigator()->activeView());
    QVERIFY(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->eventButton()->isVisible(), 10000);
    QCOMPARE(v->eventButton()->text(), u"Retry"_s);
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    QVERIFY(Public::catalogsArr.isEmpty());
}

// A download that fails must not touch the stored signature, or the next start would take the old
// files for the new catalog. A retry does the opposite and clears it, which forces a full
// download.
void TestSingleCatalogView::failedDownloadKeepsSignatureAndRetryClearsIt()
{
    QVERIFY(startApp());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    m_app.reset();

    // a newer catalog whose body request fails
    writeFixture(u"S-2"_s, u"2"_s);
    QVERIFY(m_server->switchFixtures(m_fixtureDir.path()));
    useLocalServerAt(m_server->port());
    // the header answers late; the body query after it is refused
    QVERIFY(m_server->reset());
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 400, 1));
    View *v = startApp();
    // Waits until the header request has reached the server and used up the delay. Only then is
    // the refusal added, so that it meets the body query; added earlier, both faults would compete
    // for the header.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 5000);
    QVERIFY(m_server->addFault(kQuery, u"refuse"_s, 0, 1));
    QTRY_VERIFY_WITH_TIMEOUT(v->eventButton()->isVisible() && v->eventButton()->text() == u"Retry"_s, 10000);
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    // Still the signature of the last complete download, not that of the header just received.
    QCOMPARE(Configuracion::getFirmaServicio(), u"S-1"_s);

    // Retry clears the signature: the next answer downloads
    QVERIFY(m_server->reset());
    QTest::mouseClick(v->eventButton(), Qt::LeftButton);
    // Read right after the click, so the signature has to be cleared before the new request is
    // answered.
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    QCOMPARE(catalogQueries(*m_server), 2);
    QCOMPARE(Configuracion::getFirmaServicio(), u"S-2"_s);
    // each header answer appends its catalog; the newer one is current
    QCOMPARE(Public::catalogsArr.size(), 2);
    QCOMPARE(Public::catalogCurrent.get(), Public::catalogsArr.at(1));
}

void TestSingleCatalogView::cancelDuringDownload()
{
    // content files answer late
    QVERIFY(m_server->addFault(u"docs/"_s, u"hold"_s, 0, -1));
    View *v = startApp();
    QTRY_VERIFY_WITH_TIMEOUT(v->eventButton()->isVisible(), 10000);
    QCOMPARE(v->eventButton()->text(), u"Cancel"_s);
    QTest::mouseClick(v->eventButton(), Qt::LeftButton);
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    QCOMPARE(v->eventButton()->text(), u"Retry"_s);
    // Cancelling drops the running synchronisation at once, within the click.
    QVERIFY(!v->syncHelper());
    // Nothing was stored before and the download did not finish, so there is no signature.
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    // the held files answer late and change nothing
    QVERIFY(m_server->releaseAndSettle(u"docs/"_s) >= 0);
    // Gives late answers and queued calls their chance to act before the view is checked.
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);
}

void TestSingleCatalogView::databaseFailureOffersRetry()
{
    // a folder where the database file belongs
    const QString blocker = platform::Folders::instance().documents() + u"/Qorvane/Contents.sql"_s;
    // A folder of that name cannot be opened as a database file, which makes the failure certain
    // on every platform.
    QVERIFY(QDir().mkpath(blocker));
    View *v = startApp();
    // No wait is needed: the database is tried during the start itself, so the alert is already up
    // when startApp() returns.
    QVERIFY(v->eventButton()->isVisible());
    QCOMPARE(v->eventButton()->text(), u"Retry"_s);
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    QVERIFY(!v->busyIndicator()->isVisible());
    QVERIFY(!v->indexHelper());
    // The database comes before the network: if it fails, the server is not asked at all.
    QVERIFY(m_server->requests().isEmpty());

    // once the database can be made, Retry goes on to the catalog
    QVERIFY(QDir(blocker).removeRecursively());
    QTest::mouseClick(v->eventButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
}

void TestSingleCatalogView::productFolderCannotBeMade()
{
    // a file where the product folder belongs
    QVERIFY(writeFileBytes(platform::Folders::instance().documents() + u"/Qorvane"_s, "x"));
    View *v = startApp();
    // Unlike the database failure, this one offers no Retry button; only the message remains.
    QCOMPARE(v->messageLabel()->text(), u"Memory Error. Reboot!"_s);
    QVERIFY(!v->eventButton()->isVisible());
    QVERIFY(!v->busyIndicator()->isVisible());
    QVERIFY(waitPastPostedEvents());
    QVERIFY(m_server->requests().isEmpty());
}

void TestSingleCatalogView::keys()
{
    QVERIFY(m_server->addFault(kQuery, u"status"_s, 500, 1));
    View *v = startApp();
    QTRY_VERIFY_WITH_TIMEOUT(v->eventButton()->isVisible(), 10000);
    // Escape does not retry; Enter does
    QTest::keyClick(v, Qt::Key_Escape);
    QCOMPARE(v->messageLabel()->text(), u"Error Updating Catalog!"_s);
    QTest::keyClick(v, Qt::Key_Return);
    QCOMPARE(v->messageLabel()->text(), u"Looking for Updates"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
}

void TestSingleCatalogView::windowCloseEndsTheProgram_data()
{
    QTest::addColumn<bool>("catalogOpen");
    QTest::newRow("start view") << false;
    QTest::newRow("catalog open") << true;
}

// The program's event loop ends when its window is closed, whatever view it
// shows: nothing else of it counts as an open window.
void TestSingleCatalogView::windowCloseEndsTheProgram()
{
    QFETCH(bool, catalogOpen);
    QVERIFY(startApp());
    if (catalogOpen)
        QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), u"CatalogContentView"_s, 10000);
    // The native window has to exist and be on screen before its handle can be closed.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QWindow *window = m_app->window()->windowHandle();
    QVERIFY(window);
    // the window system's close, once the program runs its loop
    QTimer::singleShot(0, window, [window] { window->close(); });
    // The guard against a hang: if the loop is still running after 10 seconds it ends with code 1,
    // which the check tells apart from the normal 0. As a local object the timer is gone when the
    // test returns.
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    connect(&stillRunning, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    stillRunning.start(10000);
    const int exitCode = QCoreApplication::exec();
    QVERIFY2(exitCode == 0, "the program kept running after its window closed");
    // The window is hidden by the close, not destroyed, so it can still be asked.
    QVERIFY(!m_app->window()->isVisible());
}

QTEST_MAIN(TestSingleCatalogView)
#include "tst_singlecatalogview.moc"
