// The in-viewer update of an open catalog against the local catalog server,
// after the server changed the catalog: an equal signature closes silently,
// a different one installs with progress and rebuilds from the first page,
// failures turn the popup into alerts, and the session error leaves the
// catalog for the first view.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/descargas/DownloadManager.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/BusyIndicator.h"
#include "components/ComponentFactory.h"
#include "components/ImageCoverGroup.h"
#include "components/UpdateCatalogBackGroundStyle.h"
#include "components/UpdateCatalogPopUp.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "support/AccountFixture.h"
#include "support/CatalogServer.h"
#include "support/PlayerState.h"
#include "support/StatisticsSupport.h"
#include "support/SyncFixture.h"
#include "support/SyncProbe.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Bottom of the navigator's stack in these tests. openCatalog pushes it before the catalog view,
// so a test that forces the user out can check that this view is active again and is the only one
// left.
class FirstView : public NavigatorView {
public:
    FirstView() { setObjectName(u"first"_s); }
};

// Describes catalog 10 under scheduler 910 for the fixture writer. Ids follow the position of a
// page, not its file name: the first page gets P101 and content id 101, the third P103 and 103.
// Two fixtures with the same leading pages therefore share those rows, and an update differs just
// by signature, cover and added pages.
SyncFixture::Catalog catalog(const QString &firma, const QStringList &pages, const QString &cover = u"c10.jpg"_s)
{
    SyncFixture::Catalog c;
    c.id = u"10"_s;
    c.scheduler = u"910"_s;
    c.firma = firma;
    c.cover = cover;
    // The version follows the signature, so a caller changes both with one argument.
    c.version = firma;
    // page rows as the viewer reads them, each with its picture
    int n = 0;
    for (const QString &page : pages) {
        // Counted up before use, because page numbers and the ids made from them start at 1.
        ++n;
        c.extraRows.append({{u"IDUNIVOCO"_s, u"P10"_s + QString::number(n)},
                            {u"APP"_s, u"CATALOGOMULTIMEDIA"_s},
                            {u"ESVENTANA"_s, u"0"_s},
                            {u"IDRESOURCE"_s, u"1"_s},
                            {u"IDCONTENT"_s, u"10"_s + QString::number(n)},
                            {u"TEXTO4"_s, QString::number(n)},
                            {u"FILENAME"_s, page},
                            {u"PATHCONTENT"_s, u"docs/"_s + page}});
        // The same path as the row's PATHCONTENT. A page named in a row but left out here would
        // have no file listed for it in the fixture.
        c.extraFiles << u"docs/"_s + page;
    }
    return c;
}

} // namespace

class TestCatalogUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void equalSignatureClosesSilently();
    void differentSignatureInstallsWithProgress();
    void cancelDuringDownloadKeepsThePages();
    void singleCatalogModeKeepsTheSignature();
    void failures_data();
    void failures();
    void sessionErrorLeavesForTheFirstView();
    void unreadableUpdateAlertsAndLeaves();
    void popupParts();

private:
    // Points the running server at another fixture folder. Tests call it after openCatalog, so
    // that the catalog on the device is still the one from m_first, and add their faults after it.
    void serve(const QString &dir);
    // Starts one sync task and blocks until it has answered. True means an answer without errors;
    // a timeout and an error both give false.
    template <typename Task>
    bool run(const std::function<void(Task &)> &operation);
    CatalogContentView *openCatalog();
    void startUpdate(CatalogContentView *view);

    std::unique_ptr<PlayerState> m_state;
    QTemporaryDir m_dir;
    // Fixture folders below m_dir, written once by initTestCase and only read afterwards through
    // the server.
    QString m_first, m_changed, m_badPassword, m_busy, m_withoutCatalog;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AccountFixture> m_account;
    std::unique_ptr<QWidget> m_window;
    // Child of m_window and destroyed with it, so cleanup only has to forget the pointer.
    ViewNavigator *m_nav = nullptr;
    // Set by openCatalog once the structure has been read. It is the same object that is listed in
    // Public::catalogsArr, and null between tests.
    Catalog *m_catalog = nullptr;
};

// Writes five server states that the tests switch between: the catalog as first downloaded, the
// changed one, and three in which the account gets a wrong password, a foreign session or an empty
// catalog list.
void TestCatalogUpdate::initTestCase()
{
    // The password, session and listing belong to the server's side of the account. The player
    // signs in as ana with secreto throughout, so a different password here is what makes the
    // sign-in fail. With listed false the catalog is in the fixture but not in the account's list.
    auto write = [this](const QString &name, const SyncFixture::Catalog &c, const QString &password = u"secreto"_s,
                        const QString &session = {}, bool listed = true) {
        const QString dir = m_dir.filePath(name);
        SyncFixture f(dir);
        f.addCatalog(c);
        f.addAccount(
            {u"ana"_s, password, u"IDX"_s, u"1"_s, u"0"_s, listed ? QStringList{c.id} : QStringList{}, session});
        // A failed QVERIFY returns without a value, which does not fit a lambda that returns a
        // string. qFatal ends the run instead, since no test can work without its fixture.
        if (!f.write())
            qFatal("fixture not written");
        return dir;
    };
    const QStringList two{u"p10a.jpg"_s, u"p10b.jpg"_s};
    m_first = write(u"first"_s, catalog(u"F1"_s, two));
    // the server changed the catalog: a new signature, three pages and no cover
    m_changed = write(u"changed"_s, catalog(u"F2"_s, {u"p10a.jpg"_s, u"p10b.jpg"_s, u"p10c.jpg"_s}, QString()));
    m_badPassword = write(u"bad"_s, catalog(u"F2"_s, two), u"otra"_s);
    m_busy = write(u"busy"_s, catalog(u"F2"_s, two), u"secreto"_s, u"OTHER"_s);
    m_withoutCatalog = write(u"without"_s, catalog(u"F2"_s, two), u"secreto"_s, {}, false);
}

// Brings the player to the state in which a catalog can be opened: a fresh server on the first
// fixture, a signed-in account, and catalog 10 downloaded with signature F1. The server comes
// before the account, which needs its port.
void TestCatalogUpdate::init()
{
    m_state = std::make_unique<PlayerState>();
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    platform::Stage::install(std::make_unique<platform::StageFake>());
    m_server = std::make_unique<CatalogServer>(m_first);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    m_account = std::make_unique<AccountFixture>(u"ana"_s, u"secreto"_s, m_server->port());
    QVERIFY(QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s));
    // Must be on before a view opens: the tests read isOpenStatistics to see the recording pause
    // during an update and resume after it.
    Configuracion::setSendStatistics(u"1"_s);
    // sign in and download the catalog as the home view would
    QVERIFY(run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); }));
    // Each run blocks until its task has answered, so the index is refreshed only after the
    // database was set up, and the catalog is downloaded only after the index. A failure in one
    // step ends init, and the test function is not run.
    QVERIFY(run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); }));
    QVERIFY(run<CatalogSyncHelper>([](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(u"910"_s, u"10"_s); }));
}

// Takes things down in the reverse order of their creation. The window goes first, so that the
// view is destroyed while the catalog list, the account and the server are still there.
void TestCatalogUpdate::cleanup()
{
    m_window.reset();
    m_nav = nullptr;
    m_catalog = nullptr;
    Public::catalogsArr = QList<Catalog *>();
    m_account.reset();
    m_server.reset();
    m_state.reset();
}

// Runs the event loop while it waits, for at most 20 seconds, because the tasks answer
// asynchronously.
template <typename Task>
bool TestCatalogUpdate::run(const std::function<void(Task &)> &operation)
{
    auto task = std::make_unique<Task>();
    lowerIntervals(task.get());
    // Listening starts before the operation does, so an answer given during the call itself is
    // counted too. Being declared after the task, the listener is also destroyed before it.
    TaskAnswers answers(task.get());
    operation(*task);
    if (!QTest::qWaitFor([&] { return answers.answers() > 0; }, 20000))
        return false;
    return answers.errors.isEmpty();
}

// A failed check here returns from this helper only; the calling test goes on, already marked as
// failed.
void TestCatalogUpdate::serve(const QString &dir)
{
    QVERIFY(m_server->switchFixtures(dir));
    QVERIFY(m_server->reset());
}

// Opens the downloaded catalog the way a user would and returns once page 1 is built and the
// window has settled. On a failure it prints a warning and returns null, so callers check the
// result before they use it.
CatalogContentView *TestCatalogUpdate::openCatalog()
{
    // the index row as the home list reads it
    QVariantList rows;
    {
        // The inner block ends the index task and its listener before the catalog structure is
        // loaded.
        IndexSyncHelper t;
        TaskAnswers answers(&t);
        t.selectIndiceCatalogos();
        // The check for a completed answer is needed besides the wait: an error also counts as an
        // answer, and first() below requires a non-empty list.
        if (!QTest::qWaitFor([&] { return answers.answers() > 0; }, 5000) || answers.completes.isEmpty()) {
            qWarning() << "no index rows";
            return nullptr;
        }
        rows = answers.completes.first().value_or(QVariantList());
    }
    if (rows.isEmpty()) {
        qWarning() << "empty index";
        return nullptr;
    }
    // The fixture account lists one catalog, so the first row is catalog 10.
    auto *c = new Catalog;
    c->loadCatalogInfo(rows.first().toMap());
    Public::catalogsArr.append(c);
    if (!c->loadCatalogStructure()) {
        qWarning() << "structure not read";
        return nullptr;
    }
    // The view's constructor takes no catalog. The current one has to be set here, before the view
    // is pushed.
    m_catalog = c;
    Public::catalogCurrent = QPointer<Catalog>(c);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    // No slide between views, so a push or pop needs no extra waiting.
    m_nav->setTransitionDuration(0);
    m_nav->pushView(u"first"_s, [] { return new FirstView; });
    m_window->show();
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    if (!view)
        return nullptr;
    // With no fades, what a test waits for is the update itself and not an animation.
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    // Page 1 built is not enough: pages around it may still be under construction, and the tests
    // compare the slots before and after the update.
    if (!QTest::qWaitFor([view] { return view->isSlotBuilt(1) && !view->isSettling(); }, 5000)) {
        qWarning() << "first page not built" << view->arrayElementos().size();
        return nullptr;
    }
    return view;
}

// Taps update and leaves the popup open for the caller. It checks the first state of the flow,
// before the server has answered: modal, fixed size and with a visible cancel button.
void TestCatalogUpdate::startUpdate(CatalogContentView *view)
{
    view->updateCurrentCatalogClick();
    QVERIFY(view->uPopUp());
    QCOMPARE(view->uPopUp()->tittle(), u"Looking for Updates"_s);
    QVERIFY(view->uPopUp()->isModal());
    QCOMPARE(view->uPopUp()->size(), QSize(434, 247));
    QVERIFY(view->uPopUp()->cancelButton()->isVisibleTo(view->uPopUp()));
    // a second tap while the flow runs opens nothing more
    UpdateCatalogPopUp *first = view->uPopUp();
    view->updateCurrentCatalogClick();
    QCOMPARE(view->uPopUp(), first);
}

// The server still holds the first fixture because serve is not called, so F1 meets F1 and there
// is nothing to install.
void TestCatalogUpdate::equalSignatureClosesSilently()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    QVERIFY(view->isOpenStatistics());
    // A list of pointers. Comparing it later proves that the very same slot objects are in place,
    // not just an equal number of rebuilt ones.
    const QList<PageRendererGroup *> before = view->arrayElementos();
    startUpdate(view);
    // the statistics close while the popup is open
    QTRY_VERIFY(!view->isOpenStatistics());
    QTRY_VERIFY(!view->uPopUp());
    QVERIFY(!view->syncHelper());
    QVERIFY(!view->forceBackHome());
    // nothing changed: the same slots, and the statistics open again
    QCOMPARE(view->arrayElementos(), before);
    QVERIFY(view->isOpenStatistics());
    QCOMPARE(m_catalog->firmaCatalogo(), u"F1"_s);
}

// From F1 with two pages to F2 with three. The third page and the missing cover make it visible
// that the new content was read, and not just the signature.
void TestCatalogUpdate::differentSignatureInstallsWithProgress()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    const QString coverBefore = m_catalog->pathContent();
    // Makes sure that a downloaded cover was in use, so the default cover checked further down is
    // a real change.
    QVERIFY(coverBefore.startsWith(u"file:"_s));
    // Indexes start at 0, so this is page 2. Starting away from page 1 shows that the rebuild goes
    // back to the beginning.
    view->jumpToIndex(1);
    QTRY_COMPARE(view->nroPaginaActual(), 2);
    serve(m_changed);
    // a page comes slowly, so that the progress is seen
    QVERIFY(m_server->addFault(u"p10c.jpg"_s, u"delay"_s, 400, 1));
    QSignalSpy updated(view, &CatalogContentView::catalogUpdated);
    startUpdate(view);
    // The popup is deleted when the flow ends; the guarded pointer turns null then, which is how
    // its closing is observed.
    QPointer<UpdateCatalogPopUp> popup = view->uPopUp();
    bool progressShown = false;
    // The progress is visible for a short time only and polling could miss it, so the signal
    // records it in a flag.
    connect(popup, &DownloadCatalogPopUp::cantidadDescargasVisibleChanged, this, [&, p = popup.data()] {
        if (p->cantidadDescargasVisible() && p->downloadProgress()->isVisibleTo(p))
            progressShown = true;
    });
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 20000);
    QVERIFY(progressShown);
    QTRY_VERIFY(!popup);
    QVERIFY(!view->syncHelper());
    // rebuilt from the first page with the server's pages
    QCOMPARE(view->arrayElementos().size(), 3);
    QCOMPARE(m_catalog->pagesArr().size(), 3);
    QTRY_VERIFY(view->isSlotBuilt(1));
    QCOMPARE(view->nroPaginaActual(), 1);
    QCOMPARE(view->listaScroller()->scrollPosition(), 0.0);
    QCOMPARE(m_catalog->firmaCatalogo(), u"F2"_s);
    QVERIFY(m_catalog->sincronizado());
    QVERIFY(!m_catalog->actualizaciones());
    // the catalog now has no cover: the default one, as for a new catalog
    QCOMPARE(m_catalog->pathContent(), Catalog::DEFAULT_COVER_H);
    // the service signature belongs to the single-catalog mode only
    QVERIFY(Configuracion::getFirmaServicio() != u"F2"_s);
    QVERIFY(view->isOpenStatistics());
    // the pager still pages after the rebuild
    QCOMPARE(view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_ON);
    // Index 2 is page 3, which exists in the new version only.
    view->jumpToIndex(2);
    QTRY_COMPARE(view->nroPaginaActual(), 3);
}

// Cancelling in the middle of a download must leave the old version complete: same slots,
// signature F1 and statistics running again.
void TestCatalogUpdate::cancelDuringDownloadKeepsThePages()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    const QList<PageRendererGroup *> before = view->arrayElementos();
    serve(m_changed);
    // Five seconds for the one page that the old version lacks, which leaves time to tap cancel
    // before anything is installed.
    QVERIFY(m_server->addFault(u"p10c.jpg"_s, u"delay"_s, 5000, -1));
    startUpdate(view);
    QPointer<UpdateCatalogPopUp> popup = view->uPopUp();
    // tapped while the new page is on its way
    auto asked = [this] {
        // The server's request log tells when the page has been asked for. Only then is the tap
        // certain to fall into the download and not into the comparison of signatures before it.
        for (const auto &r : m_server->requests())
            if (r.toObject().value("path"_L1).toString().endsWith(u"p10c.jpg"_s))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
    QVERIFY(popup);
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QVERIFY(!view->syncHelper());
    QCOMPARE(view->arrayElementos(), before);
    QCOMPARE(m_catalog->firmaCatalogo(), u"F1"_s);
    QVERIFY(view->isOpenStatistics());
}

// The counterpart to the check in differentSignatureInstallsWithProgress, where the service
// signature must not become F2.
void TestCatalogUpdate::singleCatalogModeKeepsTheSignature()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    // Switched after the catalog is open, so the sign-in and the opening run as in the other tests
    // and only the update sees the single-catalog mode.
    Public::tipoAcceso = Constants::STARTMODE_CATALOG;
    serve(m_changed);
    QSignalSpy updated(view, &CatalogContentView::catalogUpdated);
    startUpdate(view);
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 15000);
    // the one catalog's version is remembered as the service signature
    QCOMPARE(Configuracion::getFirmaServicio(), u"F2"_s);
    QCOMPARE(view->arrayElementos().size(), 3);
}

// fixture is a folder name from initTestCase, and an empty fault means that the server answers
// normally. The last row uses the valid changed fixture, so its failure comes from the injected
// fault alone.
void TestCatalogUpdate::failures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("alert");
    QTest::newRow("credentials") << u"bad"_s << QString() << u"Invalid Credentials!"_s;
    QTest::newRow("no header of the open catalog") << u"without"_s << QString() << u"Error Updating Catalog!"_s;
    QTest::newRow("server error") << u"changed"_s << u"status"_s << u"Error Updating Catalog!"_s;
}

// These failures happen before anything is installed, so the reader gets an alert and keeps the
// open catalog. After the tap the view is still active, with its old slots.
void TestCatalogUpdate::failures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, fault);
    QFETCH(QString, alert);
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    const QList<PageRendererGroup *> before = view->arrayElementos();
    serve(m_dir.filePath(fixture));
    if (!fault.isEmpty())
        QVERIFY(m_server->addFault(u"amf"_s, fault, 500, -1));
    startUpdate(view);
    QPointer<UpdateCatalogPopUp> popup = view->uPopUp();
    // The null check comes first because the popup could close instead of turning into an alert;
    // the test then fails by timeout and not by a crash.
    QTRY_VERIFY_WITH_TIMEOUT(popup && popup->isAlertMode(), 10000);
    QCOMPARE(popup->messageLabel()->text(), alert);
    QVERIFY(popup->cancelButton()->isVisibleTo(popup));
    // An alert has nothing left to wait for, so the busy sign must be gone while the button stays
    // as the way out.
    QVERIFY(!popup->busyIndicator()->isVisibleTo(popup));
    // the pages stay behind the alert until the tap
    QCOMPARE(view->arrayElementos(), before);
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QCOMPARE(m_nav->activeView(), view);
    QCOMPARE(view->arrayElementos(), before);
    QVERIFY(view->isOpenStatistics());
}

// Unlike the other failures, a session held by another device takes the catalog away at once. The
// pages and the pager are gone while the alert is still open, and the tap only completes the exit.
void TestCatalogUpdate::sessionErrorLeavesForTheFirstView()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    serve(m_busy);
    startUpdate(view);
    QPointer<UpdateCatalogPopUp> popup = view->uPopUp();
    QTRY_VERIFY_WITH_TIMEOUT(popup && popup->isAlertMode(), 10000);
    QCOMPARE(popup->messageLabel()->text(), u"The account is being used in another device!"_s);
    QCOMPARE(popup->cancelButton()->text(), u"OK"_s);
    // Already set before the tap, so closing the alert leads to the first view and not back to the
    // catalog.
    QVERIFY(view->forceBackHome());
    // no page stays behind the alert
    QVERIFY(view->arrayElementos().isEmpty());
    QVERIFY(!view->listaScroller());
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(m_nav->activeViewName(), u"first"_s);
    // The catalog view was popped off the stack; no second first view was pushed on top of it.
    QCOMPARE(m_nav->length(), 1);
}

// The update is installed but its structure cannot be read again once the
// pages are gone: the alert of a failed opening, no empty pager, and back.
void TestCatalogUpdate::unreadableUpdateAlertsAndLeaves()
{
    CatalogContentView *view = openCatalog();
    QVERIFY(view);
    serve(m_changed);
    startUpdate(view);
    QPointer<UpdateCatalogPopUp> popup = view->uPopUp();
    // the moment the update can no longer be cancelled (it is installed),
    // the stored rows go out of reach: a folder stands where the database
    // file was, so the reload cannot open it
    bool blocked = false;
    const auto block =
        connect(popup, &DownloadCatalogPopUp::botonCancelarVisibleChanged, this, [&blocked, p = popup.data()] {
            // The signal fires for both directions and may fire more than once. Only the first
            // time that the button disappears counts.
            if (p->botonCancelarVisible() || blocked)
                return;
            const QString db = DataBaseHelper::databasePath();
            // True only if both steps worked: the file moved aside and a folder took its name. The
            // test checks the flag later, so a failed obstruction is not mistaken for a good
            // update.
            blocked = QFile::rename(db, db + u".away"_s) && QDir().mkpath(db);
        });
    // The handler writes to a local variable, so it is disconnected on every way out of the
    // function, including the early return of a failed check.
    const auto unblock = qScopeGuard([block] { disconnect(block); });
    // Stops on either outcome, a closed popup or an alert. The checks that follow tell them apart,
    // which gives a clearer failure than a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!popup || popup->isAlertMode(), 20000);
    QVERIFY(blocked);
    QVERIFY(popup);
    QCOMPARE(popup->messageLabel()->text(), u"The catalog could not be opened."_s);
    QVERIFY(popup->cancelButton()->isVisibleTo(popup));
    QCOMPARE(popup->cancelButton()->text(), u"OK"_s);
    QVERIFY(view->arrayElementos().isEmpty());
    QVERIFY(!view->listaScroller());
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(m_nav->activeViewName(), u"first"_s);
    QCOMPARE(m_nav->length(), 1);
}

// Looks at the popup alone, without a catalog view or an update behind it.
void TestCatalogUpdate::popupParts()
{
    UpdateCatalogPopUp popup;
    QCOMPARE(popup.currentState(), u"SMALL"_s);
    QVERIFY(!popup.cantidadDescargasVisible());
    QCOMPARE(popup.cancelButton()->height(), 70);
    QCOMPARE(popup.messageLabel()->font().pixelSize(), 18);
    QCOMPARE(popup.cancelButton()->font().pixelSize(), 16);
    UpdateCatalogBackGroundStyle *skin = popup.updateSkin();
    // the plain background shows only with a background colour
    popup.resize(434, 247);
    popup.show();
    QVERIFY(!skin->background()->isVisible());
    popup.setStyle(u"backgroundColor"_s, u"#204060"_s);
    // A size other than the one before, because Qt sends no resize event when the size stays the
    // same.
    popup.resize(440, 250);
    QTRY_VERIFY(skin->background()->isVisible());
    // Makes the change of state take effect at once, so visibility can be read on the next line.
    skin->fadeDuration = 0;
    skin->setCurrentState(u"closed"_s);
    QVERIFY(!skin->chrome()->isVisible());
    skin->setCurrentState(u"normal"_s);
    QVERIFY(skin->chrome()->isVisible());
    // the button asks; the popup does not close itself
    int requests = 0;
    // The popup only announces the tap; in the real flow the view decides what follows. Here the
    // test is the listener, and the popup is expected to stay visible.
    EventListeners::listen(&popup, u"DOWNLOAD_CANCEL_REQUEST"_s, this, [&requests](BubblingEvent &) { ++requests; });
    popup.setAlertMode(u"Error Updating Catalog!"_s);
    QTest::mouseClick(popup.cancelButton(), Qt::LeftButton);
    QCOMPARE(requests, 1);
    QVERIFY(popup.isVisible());
    EventListeners::unlisten(&popup, u"DOWNLOAD_CANCEL_REQUEST"_s, this);
}

QTEST_MAIN(TestCatalogUpdate)
#include "tst_catalogupdate.moc"
