// The login view driven as a user would, against the local catalog server.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/initializer/IStartMode.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/MessagePopUp.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/LoginInput.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerFakes.h"
#include "support/PlayerState.h"
#include "support/Screenshots.h"
#include "support/StatisticsSupport.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "util/UpdatesTimerHelper.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using LoginView = qorvaneSyncMobConfiguracion;

namespace {
// The request that tests delay or hold through addFault and count through serverRequests. It must
// be the query a sign-in run sends: the tests that hold it wait for a count of 1 before they
// cancel.
const QString kQuery = u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s;

// Gives an empty string when no progress popup is open, so a comparison fails with a readable
// difference instead of going through a null pointer.
QString alertText(LoginView *v) { return v->mPopUp() ? v->mPopUp()->messageLabel()->text() : QString(); }
} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup(), so it
// starts with a new server, new folders and new fakes. The catalog fixture is written once in
// initTestCase() and served again by each new server. A test opens the view with start(), fills
// and submits the form with signIn() or key events, then waits with QTRY macros, because the run
// goes on in the event loop. A login view is destroyed once another view covers it, so pointers
// kept across a sign-in are QPointers.
class TestLoginView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInLandsOnHomeWithSortedCatalogs();
    void sampleAccountOfTheReadme();
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills a table
    // and the test runs once per row, reading it with QFETCH. The column names and types must
    // match the QFETCH lines exactly.
    void coversExcludedFromBackupOnIos_data();
    void coversExcludedFromBackupOnIos();
    void productFolderCannotBeMade();
    void databaseNotReadyClosesSilently();
    void singleCatalogAccountShownAsPreloadUser_data();
    void singleCatalogAccountShownAsPreloadUser();
    void refusedAccount_data();
    void refusedAccount();
    void offlineSignIn_data();
    void offlineSignIn();
    void offlineWaitEndsWithTheView();
    void incompleteData_data();
    void incompleteData();
    void fixedServerMissingStopsBeforeStoring();
    void rememberMeAtNextStart_data();
    void rememberMeAtNextStart();
    void signatureKeptOnlyForTheSameAccount_data();
    void signatureKeptOnlyForTheSameAccount();
    void cancelDuringRun();
    void createdAnewWhenUncovered();
    void sizeClass_data();
    void sizeClass();
    void loginViewScreenshot();
    void storedPasswordUnreadable_data();
    void storedPasswordUnreadable();
    void storedPasswordNeverAnswers();
    void lateAnswerAfterTheViewIsGone();
    void rememberMeOffStoresNothing_data();
    void rememberMeOffStoresNothing();
    void rememberMeSaysWhenThePasswordIsNotKept_data();
    void rememberMeSaysWhenThePasswordIsNotKept();
    void enterPressesLogin_data();
    void enterPressesLogin();
    void messagePopUpKeys_data();
    void messagePopUpKeys();
    void progressPopUpKeys();
    void wholeFormAtMinimumSize_data();
    void wholeFormAtMinimumSize();

private:
    void startServer();
    void useServerAt(quint16 port);
    LoginView *start();
    // Null when the active view is of another type, for example after home has been reached. It
    // needs m_nav, so start() must have run, and it has to be called again after each popView()
    // because the view is a new object then.
    LoginView *login() const { return qobject_cast<LoginView *>(m_nav->activeView()); }
    void signIn(const QString &user, const QString &password, bool remember = false);
    void rememberedAccountAtNextStart(const QString &password);
    void activate();
    void signInOnline(const QString &user, const QString &password);

    // Lives as long as the test object, so the files written by initTestCase() are there for the
    // server of each test.
    QTemporaryDir m_fixtureDir;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<PlayerState> m_folders;
    // Owns the window and, through Qt's parent chain, the navigator and its views. Tests reset it
    // to imitate the application closing; m_nav then points to nothing usable until the next
    // start().
    std::unique_ptr<QWidget> m_window;
    ViewNavigator *m_nav = nullptr;
    // This pointer and m_secrets observe fakes whose ownership went to the platform classes in
    // init(). They stay the same through several start() calls of one test, so a password stored
    // before a simulated restart is still there after it.
    platform::StageFake *m_stage = nullptr;
    platform::SecretStoreFake *m_secrets = nullptr;
};

void TestLoginView::initTestCase()
{
    // index order differs from name order; luis's session is held elsewhere
    SyncFixture fixture(m_fixtureDir.path());
    // For id 30 this gives scheduler 930, firma F30, cover cover30.jpg and page p30.jpg. The ids
    // are listed as 30, 10, 20 on purpose: a client that skipped sorting would show Catalog 30
    // first.
    for (const QString &id : {u"30"_s, u"10"_s, u"20"_s}) {
        SyncFixture::Catalog c;
        c.id = id;
        c.scheduler = u"9"_s + id;
        c.firma = u"F"_s + id;
        c.cover = u"cover"_s + id + u".jpg"_s;
        c.pages = {u"p"_s + id + u".jpg"_s};
        c.fileSize = 256;
        fixture.addCatalog(c);
    }
    // The third value is the signature a successful sign-in leaves in Configuracion, IDX-A for
    // ana. The list in braces names the account's catalogs; nada has none. The last value is the
    // device that holds the session, which makes the server refuse luis.
    fixture.addAccount({u"ana"_s, u"secreto"_s, u"IDX-A"_s, u"1"_s, u"0"_s, {u"30"_s, u"10"_s, u"20"_s}, {}});
    fixture.addAccount({u"luis"_s, u"clave"_s, u"IDX-L"_s, u"1"_s, u"0"_s, {u"10"_s}, u"DEVICE-OTHER"_s});
    fixture.addAccount({u"nada"_s, u"vacio"_s, u"IDX-N"_s, u"1"_s, u"0"_s, {}, {}});
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // against a half-written fixture.
    QVERIFY(fixture.write());
    // Shortens the pause between the offline alert and the move to home. Tests that need to look
    // at the view during that pause set a longer one themselves.
    LoginView::setOfflineWaitForTests(50);
}

void TestLoginView::init()
{
    m_folders = std::make_unique<PlayerState>();
    Public::loadTheme(std::make_unique<QzmTheme>(std::make_unique<StartModeLoginFake>()));
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::currentSize = Public::MEDIUM.get();
    auto secrets = std::make_unique<platform::SecretStoreFake>();
    // The raw pointer has to be taken before the move, since the unique_ptr is empty afterwards.
    // The same goes for the stage below.
    m_secrets = secrets.get();
    platform::SecretStore::install(std::move(secrets));
    auto stage = std::make_unique<platform::StageFake>();
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    // The server starts before the addresses are set, because its port is known only once it is
    // running.
    startServer();
    useServerAt(m_server->port());
    registerStartViews();
}

void TestLoginView::cleanup()
{
    // Undoes a longer wait set by a test. Done here as well because a failed check returns from
    // the test at once and would skip a reset at its end.
    LoginView::setOfflineWaitForTests(50);
    // The window goes first, so that the views and their runs are destroyed while the server and
    // the folders still exist.
    m_window.reset();
    m_nav = nullptr;
    m_server.reset();
    m_folders.reset();
}

void TestLoginView::startServer()
{
    m_server = std::make_unique<CatalogServer>(m_fixtureDir.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
}

// Also stands for a restart: it drops the settings held in memory, so the next view has to load
// them from the folder again. Tests call it a second time for that purpose with an unchanged port.
void TestLoginView::useServerAt(quint16 port)
{
    // a settings load of a new run takes the built-in address values
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm;Spare|127.0.0.1|1|JVT|webQzm"_s.arg(port));
}

// Opens a new window with the login view as its first view. May be called more than once in a
// test; m_nav then refers to the new window. The returned view is valid until another view covers
// it or the window goes.
LoginView *TestLoginView::start()
{
    m_nav = makePlayerWindow(m_window);
    m_nav->pushView(LoginView::NAME);
    return login();
}

// Returns right after the click, before any answer can have been handled. Callers can therefore
// check the popup, the stored account or the helper at once, and must wait for anything that
// depends on the server.
void TestLoginView::signIn(const QString &user, const QString &password, bool remember)
{
    LoginView *v = login();
    QVERIFY(v);
    typeAccount(v, user, password);
    // A failed check inside typeAccount() returns from that helper alone, so the failure has to be
    // asked for here to keep the click from happening on a half-filled form.
    if (QTest::currentTestFailed())
        return;
    if (remember != v->rememberMeValue()) {
        // Puts the box on the other entry first, so that the key press makes the change as a
        // user's would. For remember = true: index 0 is NO, and Down moves to SI at index 1. For
        // false it starts at 1 and Up moves to 0.
        v->rememberMeButton()->setCurrentIndex(remember ? 0 : 1);
        QTest::keyClick(v->rememberMeButton(), remember ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(v->rememberMeValue(), remember);
    QTest::mouseClick(v->asignar(), Qt::LeftButton);
}

// An account stored with remember-me on by an earlier start of the application.
void TestLoginView::rememberedAccountAtNextStart(const QString &password)
{
    // The settings must be loaded before an account can be written to them. The server is looked
    // up by label and dereferenced, so the built-in list has to hold Local, which init() sees to.
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    Configuracion::configurarDatos(u"ana"_s, *Configuracion::getServerEspecifico(u"Local"_s), password, true,
                                   Constants::STARTMODE_LOGIN, true);
    // Confirms that remember-me was really stored; without it the tests built on this helper would
    // see an ordinary empty start. Callers change the secret store's read mode after this helper,
    // not before, so the password is written under normal conditions.
    QVERIFY(Configuracion::getChkPass());
    useServerAt(m_server->port());
}

// Gives the window the keyboard, so that focus can be followed.
void TestLoginView::activate()
{
    // Needs a window, so it comes after start(). QApplication::focusWidget() follows the active
    // window, and the focus checks would compare against null without this.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// After this the login view is covered and about to be destroyed, so a plain pointer to it must
// not be used any more.
void TestLoginView::signInOnline(const QString &user, const QString &password)
{
    signIn(user, password);
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
}

void TestLoginView::signInLandsOnHomeWithSortedCatalogs()
{
    LoginView *v = start();
    // Watches for the destruction of the view, which happens some time after home is shown. A
    // plain pointer could not tell.
    QPointer<LoginView> guard(v);
    UpdatesTimerHelper::initChecker(600000);
    m_nav->popToFirstView(); // nothing above: the view stays
    // the theme hides the action bar
    QVERIFY(!m_nav->isActionBarVisible());
    QVERIFY(m_nav->actionBar()->isHidden());
    signIn(u"ana"_s, u"secreto"_s);
    QVERIFY(v->mPopUp());
    QCOMPARE(v->mPopUp()->tittle(), u"Looking for Updates"_s);
    // the cover downloads report into the popup
    QSignalSpy progress(v->mPopUp(), &DownloadCatalogPopUp::totalArchivosPorDescargarChanged);
    QSignalSpy shown(v->mPopUp(), &DownloadCatalogPopUp::cantidadDescargasVisibleChanged);
    QCOMPARE(v->mPopUp()->size(), QSize(434, 247));
    // the account is stored before the server answers
    QCOMPARE(Configuracion::getTerminal(), u"ana"_s);
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    // The download count becomes visible a single time, however many covers follow; the number of
    // progress signals depends on how the downloads arrive, so just a lower bound is checked for
    // them.
    QCOMPARE(shown.count(), 1);
    QVERIFY(progress.count() >= 1);

    QStringList names;
    for (Catalog *c : Public::catalogsArr.get())
        names << c->nombre();
    QCOMPARE(names, QStringList({"Catalog 10", "Catalog 20", "Catalog 30"}));
    // Scheduler 910 belongs to catalog 10, so the sorting moved whole catalogs and did not merely
    // order their names.
    QCOMPARE(Public::catalogsArr.get().first()->idScheduler(), u"910"_s);
    // A successful sign-in leaves a verifier under user and server label, which a later offline
    // sign-in is checked against.
    QCOMPARE(PassManager::checkPass(u"ana"_s, u"Local"_s, u"secreto"_s).result(), PassManager::Check::Match);
    // This is the signature from the fixture's account entry, so it came with the server's answer.
    QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-A"_s);
    // the covered login view is gone
    QTRY_VERIFY(!guard);
}

// Runs against a server built without a folder, which brings its own sample account and catalogs.
// The new server has another port, so the addresses are set again before the view is opened.
void TestLoginView::sampleAccountOfTheReadme()
{
    m_server = std::make_unique<CatalogServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    useServerAt(m_server->port());
    start();
    signInOnline(u"demo"_s, u"demo"_s);
    QStringList names;
    for (Catalog *c : Public::catalogsArr.get())
        names << c->nombre();
    // Compares the exact order as well as the content: the index arrives from the server and the
    // list must come out sorted by name, accented names included.
    QCOMPARE(names, QStringList({u"Accesorios de Verano"_s, u"Calzado Otoño"_s, u"Catálogo General"_s,
                                 u"Colección Primavera"_s, u"Deportes"_s, u"Hogar y Decoración"_s, u"Infantil"_s,
                                 u"Lencería"_s, u"Novedades sin portada"_s, u"Outlet"_s, u"Tarifas 2026"_s}));
}

void TestLoginView::coversExcludedFromBackupOnIos_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("excluded");
    QTest::addColumn<bool>("fullScreen");
    // Three exclusions, one for the cover of each of ana's catalogs.
    QTest::newRow("iOS") << "OS_MAC" << 3 << true;
    QTest::newRow("desktop") << "OS_DESKTOP" << 0 << false;
}

void TestLoginView::coversExcludedFromBackupOnIos()
{
    QFETCH(QString, device);
    QFETCH(int, excluded);
    QFETCH(bool, fullScreen);
    auto extensions = std::make_unique<platform::NativeExtensionsFake>();
    // This fake is local to the test because init() does not install one; the last line of the
    // test takes it away again so that later tests do not record into it.
    platform::NativeExtensionsFake *fake = extensions.get();
    platform::NativeExtensions::install(std::move(extensions));
    // Set before start(), because full screen is decided while the view is created and is checked
    // before any sign-in.
    Public::DEVICE_OS = device;
    start();
    QCOMPARE(m_stage->fullScreen, fullScreen);
    signInOnline(u"ana"_s, u"secreto"_s);
    QStringList files;
    for (const auto &call : fake->calls)
        if (call.function == u"setFileToNoBackUp"_s)
            files << QFileInfo(call.args.value(0).toString()).fileName();
    // Sorted so that the order in which the covers finish downloading does not matter.
    files.sort();
    QCOMPARE(files.size(), excluded);
    if (excluded)
        QCOMPARE(files, QStringList({"200_cover10.jpg", "200_cover20.jpg", "200_cover30.jpg"}));
    platform::NativeExtensions::install(nullptr);
}

void TestLoginView::productFolderCannotBeMade()
{
    // the documents folder is a plain file: nothing can be made below it
    const QString blocker = m_folders->root() + u"/blocked"_s;
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Changed before start(), because the view makes its folder and loads the settings during its
    // creation.
    m_folders->folders().setDocuments(blocker);
    LoginView *v = start();
    QCOMPARE(v->error()->text(), u"Memory Error. Reboot!"_s);
    QVERIFY(v->serverButton()->count() == 0); // the settings were not loaded
}

void TestLoginView::databaseNotReadyClosesSilently()
{
    // a folder where the database file belongs
    QVERIFY(QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane/Contents.sql"_s));
    LoginView *v = start();
    signIn(u"ana"_s, u"secreto"_s);
    // The popup closes without turning into an alert. The absence of requests at the end shows
    // that the run stopped before it reached the network.
    QTRY_VERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    QVERIFY(!v->fieldsPopUp());
    QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
    QCOMPARE(Configuracion::getTerminal(), u"ana"_s); // the account stays stored
    QVERIFY(m_server->requests().isEmpty());
}

void TestLoginView::singleCatalogAccountShownAsPreloadUser_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("shown");
    QTest::newRow("login mode") << Constants::STARTMODE_LOGIN << "";
    // The same stored account appears in the user field in single-catalog mode and is left blank
    // in login mode, so a person signing in does not find an account name that is not theirs.
    QTest::newRow("single-catalog mode") << Constants::STARTMODE_CATALOG << "SINGLECATALOG";
}

void TestLoginView::singleCatalogAccountShownAsPreloadUser()
{
    QFETCH(QString, access);
    QFETCH(QString, shown);
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    Configuracion::configurarDatos(u"SINGLECATALOG"_s, *Configuracion::getServerEspecifico(u"Local"_s), QString(),
                                   false, Constants::STARTMODE_CATALOG, true);
    // Set last so that the row's mode is the one the view sees, whatever the stored account was
    // configured with. The settings are not reset here; the view starts with this account in
    // place.
    Public::tipoAcceso = access;
    LoginView *v = start();
    QCOMPARE(v->terminal()->text(), shown);
    QCOMPARE(v->serverButton()->currentText(), u"Local"_s);
    // The stored account has remember-me off, so showing it must not start a run.
    QVERIFY(!v->mPopUp());
}

void TestLoginView::refusedAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("caption");
    QTest::newRow("wrong password") << "ana"
                                    << "mala" << u"Datos de Acceso no válidos!"_s << "Cancel";
    QTest::newRow("account in use") << "luis"
                                    << "clave"
                                    << "The account is being used in another device!"
                                    << "OK";
}

void TestLoginView::refusedAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, alert);
    QFETCH(QString, caption);
    // a verifier of the typed password must not open an offline way in
    PassManager::addPass(user, u"Local"_s, password);
    LoginView *v = start();
    signIn(user, password);
    QTRY_VERIFY(v->mPopUp() && v->mPopUp()->isAlertMode());
    QCOMPARE(alertText(v), alert);
    QCOMPARE(v->mPopUp()->cancelButton()->text(), caption);
    QVERIFY(v->mPopUp()->cancelButton()->isVisible());
    QVERIFY(!v->connectionError());
    QVERIFY(v->syncHelper()); // kept until the button

    // A recognisable value, so that the empty signature seen after the click is proof that the
    // button cleared it.
    Configuracion::setFirmaServicio(u"X"_s);
    // The view lets go of its popup at once, but the object is deleted later from the event loop.
    // Hence a direct check on the view's pointer and a waiting one on this guard.
    QPointer<DownloadCatalogPopUp> popup = v->mPopUp();
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    QTRY_VERIFY(!popup);
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QCOMPARE(m_nav->activeView(), v);
    QCOMPARE(v->terminal()->text(), user); // the form stays
    QVERIFY(Public::catalogsArr.get().isEmpty());
}

void TestLoginView::offlineSignIn_data()
{
    QTest::addColumn<QString>("stored"); // password stored for offline sign-in; "*" by an online sign-in
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("buttonShown");
    QTest::addColumn<bool>("home");
    // The star row signs in online first, which leaves both a verifier and a catalog history. The
    // last row stores the verifier alone, so the password is accepted but there is nothing to
    // load.
    QTest::newRow("stored password, catalogs") << "*"
                                               << "secreto"
                                               << "Offline Mode!\n\nLoading Catalogs History!"
                                               << "Cancel" << false << true;
    QTest::newRow("no stored password") << ""
                                        << "secreto" << u"Error de Conexión"_s << "OK" << true << false;
    QTest::newRow("other password") << "otra"
                                    << "secreto" << u"Datos de Acceso no válidos!"_s << "Cancel" << true << false;
    QTest::newRow("stored password, empty history") << "secreto"
                                                    << "secreto"
                                                    << "Offline Mode!\n\nCatalogs History Not Found!"
                                                    << "Cancel" << true << false;
}

void TestLoginView::offlineSignIn()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, alert);
    QFETCH(QString, caption);
    QFETCH(bool, buttonShown);
    QFETCH(bool, home);
    start();
    if (stored == u"*"_s) {
        signInOnline(u"ana"_s, u"secreto"_s);
        // Back to a login view, which is a new object; signIn() fetches it again through login().
        m_nav->popView();
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
    } else if (!stored.isEmpty()) {
        PassManager::addPass(u"ana"_s, u"Local"_s, stored);
    }
    // the server goes away
    m_server.reset();
    // Emptied so that the three catalogs found at the end can have come from nowhere but the
    // stored history.
    Public::catalogsArr = QList<Catalog *>();

    // the alert and the offline wait start together, and the view goes when
    // the wait ends: a loaded machine may pass the wait between two polls
    if (home)
        LoginView::setOfflineWaitForTests(1000);
    signIn(u"ana"_s, typed);
    // A QPointer, because in the home row the view may be destroyed while the next line is still
    // polling.
    QPointer<LoginView> v = login();
    QTRY_VERIFY(!v || (v->mPopUp() && v->mPopUp()->isAlertMode()));
    QVERIFY2(v, "the view went before its alert was seen");
    QCOMPARE(alertText(v), alert);
    QVERIFY(v->connectionError());
    // While the offline wait runs towards home there is nothing to cancel, so the button is
    // hidden; in the other rows the alert stays until it is clicked.
    QCOMPARE(v->mPopUp()->cancelButton()->isVisible(), buttonShown);
    QCOMPARE(v->mPopUp()->cancelButton()->text(), caption);
    if (home) {
        QVERIFY(v->isOfflineWaitRunning());
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
        QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
        QCOMPARE(Public::catalogsArr.get().size(), 3);
        QCOMPARE(Public::catalogsArr.get().first()->nombre(), u"Catalog 10"_s);
    } else {
        QTest::mouseClick(v->mPopUp()->cancelButton(), Qt::LeftButton);
        QVERIFY(!v->mPopUp());
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
        QVERIFY(Public::catalogsArr.get().isEmpty());
    }
}

void TestLoginView::offlineWaitEndsWithTheView()
{
    // Long enough for the test to push another view before the wait ends, and short enough to sit
    // through afterwards.
    LoginView::setOfflineWaitForTests(150);
    start();
    signInOnline(u"ana"_s, u"secreto"_s);
    m_nav->popView();
    m_server.reset();
    signIn(u"ana"_s, u"secreto"_s);
    QTRY_VERIFY(login()->isOfflineWaitRunning());
    // another view covers the login view during the wait: it is destroyed,
    // and its wait with it
    QPointer<LoginView> waiting = login();
    m_nav->pushView(u"other"_s, [] { return new NavigatorView; });
    QTRY_VERIFY(!waiting);
    // the moment the wait would have ended passes
    QVERIFY(waitPastInterval(150));
    // If the wait had outlived its view, home would have been pushed as a third entry.
    QCOMPARE(m_nav->viewNames(), QStringList({LoginView::NAME, u"other"_s}));
    LoginView::setOfflineWaitForTests(50);
}

void TestLoginView::incompleteData_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("pickServer");
    QTest::newRow("no user") << "" << true;
    QTest::newRow("no server") << "ana" << false;
}

void TestLoginView::incompleteData()
{
    QFETCH(QString, user);
    QFETCH(bool, pickServer);
    LoginView *v = start();
    QTest::keyClicks(v->terminal(), user);
    // Home picks the first server in the list. Without a key press the list has no choice made,
    // which is the case of the second row.
    if (pickServer)
        QTest::keyClick(v->serverButton(), Qt::Key_Home);
    QTest::mouseClick(v->asignar(), Qt::LeftButton);
    QVERIFY(v->fieldsPopUp());
    QCOMPARE(v->fieldsPopUp()->firstMessage(), u"Incomplete data!"_s);
    QCOMPARE(v->fieldsPopUp()->secondMessage(), u"Please enter all fields"_s);
    QVERIFY(v->fieldsPopUp()->secondLabel()->isVisible());
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    // The check of the fields comes before the account is stored, so an incomplete form leaves the
    // settings as they were.
    QCOMPARE(Configuracion::getTerminal(), QString()); // nothing stored
    QPointer<MessagePopUp> popup = v->fieldsPopUp();
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    QVERIFY(!v->fieldsPopUp());
    QTRY_VERIFY(!popup);
    QVERIFY(m_server->requests().isEmpty());
}

void TestLoginView::fixedServerMissingStopsBeforeStoring()
{
    // Both values are set before start(), because the view decides at its creation whether to show
    // the server list.
    Public::usarServidorSeleccionado = true;
    Public::selectedStaticServer = u"Nowhere"_s;
    LoginView *v = start();
    QVERIFY(!v->comboServersVisible());
    QVERIFY(!v->serverButton()->isVisible());
    QTest::keyClicks(v->terminal(), u"ana"_s);
    QTest::keyClicks(v->pass(), u"secreto"_s);
    QTest::mouseClick(v->asignar(), Qt::LeftButton);
    QVERIFY(v->fieldsPopUp());
    // The message names the label that was looked for, so that a wrong setting can be recognised
    // from the screen.
    QVERIFY(v->fieldsPopUp()->secondMessage().contains(u"Nowhere"_s));
    QVERIFY(!v->syncHelper());
    QCOMPARE(Configuracion::getTerminal(), QString());
    QVERIFY(m_server->requests().isEmpty());

    // with a label that exists the fixed server is taken without a choice
    QTest::mouseClick(v->fieldsPopUp()->closeButton(), Qt::LeftButton);
    // Changed while the view is already open: the label is looked up at each click. The user and
    // password typed earlier are still in the form, so the second click is enough.
    Public::selectedStaticServer = u"Local"_s;
    QTest::mouseClick(v->asignar(), Qt::LeftButton);
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    QCOMPARE(Configuracion::getServerSeleccionado()->label, u"Local"_s);
}

void TestLoginView::rememberMeAtNextStart_data()
{
    QTest::addColumn<bool>("everLogued");
    QTest::newRow("first start of the run") << false;
    QTest::newRow("home reached before") << true;
}

// Signs in with remember-me on, closes the window and starts again. The password is filled in from
// the secret store either way; everLogued decides whether the form also submits itself.
void TestLoginView::rememberMeAtNextStart()
{
    QFETCH(bool, everLogued);
    LoginView *v = start();
    // Fixes the order of the two choices, which signIn() depends on when it sets index 0 or 1.
    QCOMPARE(v->rememberMeOptions().size(), 2);
    QCOMPARE(v->rememberMeOptions()[0].label, u"NO"_s);
    QCOMPARE(v->rememberMeOptions()[1].label, u"SI"_s);
    signIn(u"ana"_s, u"secreto"_s, true);
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);

    // the next start of the application
    m_window.reset();
    Public::catalogsArr = QList<Catalog *>();
    Public::everLogued = everLogued;
    useServerAt(m_server->port());
    v = start();
    QCOMPARE(v->terminal()->text(), u"ana"_s);
    QCOMPARE(v->rememberMeButton()->currentText(), u"SI"_s);
    QCOMPARE(v->serverButton()->currentText(), u"Local"_s);
    // the form shows at once; the password and the run follow the secret store's answer
    QVERIFY(v->isWaitingForStoredPass());
    QVERIFY(!v->mPopUp());
    QTRY_COMPARE(v->pass()->text(), u"secreto"_s);
    QVERIFY(v->passNotice()->isHidden());
    if (everLogued) {
        QVERIFY(!v->mPopUp());
        // Gives a run that might have been queued the chance to start; checking at once would pass
        // even if one were about to begin.
        QVERIFY(waitPastPostedEvents());
        QVERIFY(!v->mPopUp());
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
    } else {
        QVERIFY(v->mPopUp()); // started by itself, before any touch
        QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
        QCOMPARE(Public::catalogsArr.get().size(), 3);
    }
}

void TestLoginView::signatureKeptOnlyForTheSameAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("otherServer");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("nextStart"); // remember-me off: no password stored for the next start
    // The signature column is what must be stored once the run has begun: KEEP if user, password
    // and server are those of the last sign-in, empty if one of them differs.
    QTest::newRow("same account") << "ana"
                                  << "secreto" << false << "KEEP" << false;
    QTest::newRow("other user") << "nada"
                                << "secreto" << false << "" << false;
    QTest::newRow("other password") << "ana"
                                    << "otra" << false << "" << false;
    QTest::newRow("other server") << "ana"
                                  << "secreto" << true << "" << false;
    QTest::newRow("next start, same account") << "ana"
                                              << "secreto" << false << "KEEP" << true;
    QTest::newRow("next start, other password") << "ana"
                                                << "otra" << false << "" << true;
}

void TestLoginView::signatureKeptOnlyForTheSameAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, otherServer);
    QFETCH(QString, signature);
    QFETCH(bool, nextStart);
    start();
    signInOnline(u"ana"_s, u"secreto"_s);
    if (nextStart) {
        m_window.reset();
        useServerAt(m_server->port());
        start();
        // After the simulated restart the earlier password is not in memory, because remember-me
        // was off. Whether the typed one is the same can then be found out just from the stored
        // verifier, which is a separate path from the direct comparison in the other rows.
        QVERIFY(!Configuracion::isPassKnown());
    } else {
        m_nav->popView();
    }
    // A marker that no server answer contains. For ana the answer would replace it with IDX-A,
    // which is why that answer is delayed below.
    Configuracion::setFirmaServicio(u"KEEP"_s);
    // the answer is held back so that the signature can be seen before it
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 3000, 1));
    LoginView *v = login();
    // The form comes up filled with the last account, so typing without clearing would add to the
    // old name.
    v->terminal()->clear();
    QTest::keyClicks(v->terminal(), user);
    v->pass()->clear();
    QTest::keyClicks(v->pass(), password);
    if (otherServer) {
        v->serverButton()->setFocus();
        QTest::keyClick(v->serverButton(), Qt::Key_End);
        QCOMPARE(v->serverButton()->currentText(), u"Spare"_s);
    }
    QTest::mouseClick(v->asignar(), Qt::LeftButton);
    QVERIFY(v->mPopUp());
    // a password known only by its verifier is checked before the run starts
    QTRY_VERIFY(v->syncHelper());
    QCOMPARE(Configuracion::getFirmaServicio(), signature);
    // Ends the run while its answer is still being held back, so the test does not sit through the
    // delay.
    QTest::mouseClick(v->mPopUp()->cancelButton(), Qt::LeftButton);
}

void TestLoginView::cancelDuringRun()
{
    LoginView *v = start();
    // Held without a time limit, so the moment of the answer is set by releaseAndSettle() and not
    // by the speed of the machine. The count of 1 affects a single request.
    QVERIFY(m_server->addFault(kQuery, u"hold"_s, 0, 1));
    signIn(u"ana"_s, u"secreto"_s);
    QVERIFY(v->syncHelper());
    QPointer<IndexSyncHelper> helper = v->syncHelper();
    // Cancelling earlier would test a run that has sent nothing. This way a request is really
    // outstanding when its helper goes away.
    QTRY_COMPARE(serverRequests(*m_server, kQuery), 1); // the query is out
    QTest::mouseClick(v->mPopUp()->cancelButton(), Qt::LeftButton);
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    QTRY_VERIFY(!helper);
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    // the answer that comes later changes nothing
    QCOMPARE(m_server->releaseAndSettle(kQuery), 1);
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
    // The verifier and the catalogs belong to a successful answer, so neither may appear after a
    // cancelled run, although the credentials were right.
    QVERIFY(!PassManager::hasPass(u"ana"_s, u"Local"_s));
    QVERIFY(Public::catalogsArr.get().isEmpty());
    // the account typed stays stored
    QCOMPARE(Configuracion::getTerminal(), u"ana"_s);
}

void TestLoginView::createdAnewWhenUncovered()
{
    // A guard on the first view shows that it was destroyed, so the one found after popView() has
    // to be a different object.
    QPointer<LoginView> first = start();
    signInOnline(u"ana"_s, u"secreto"_s);
    QTRY_VERIFY(!first);
    // Started while home is showing, so that the login view created by popView() has something to
    // stop.
    UpdatesTimerHelper::initChecker(600000);
    QVERIFY(UpdatesTimerHelper::isRunning());
    m_nav->popView();
    LoginView *again = login();
    QVERIFY(again);
    // its creation steps ran again: the update checker is stopped, the form filled
    QVERIFY(!UpdatesTimerHelper::isRunning());
    QCOMPARE(again->terminal()->text(), u"ana"_s);
    QVERIFY(again->logoLoginContainer()->findChild<QWidget *>(u"logoLogin"_s));
}

void TestLoginView::sizeClass_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("scaleH");
    QTest::addColumn<double>("scaleV");
    QTest::addColumn<QSize>("popup");
    QTest::newRow("SMALL") << "SMALL" << 0.5 << 0.8 << QSize(434, 247);
    QTest::newRow("MEDIUM") << "MEDIUM" << 1.0 << 1.0 << QSize(434, 247);
    // The popup is scaled in MEDIUM: 434 * 0.5 = 217, and 247 * 0.8 = 197.6, rounded to 198. The
    // SMALL row has the same factors but keeps 434 x 247, so there the scale is not applied.
    QTest::newRow("MEDIUM scaled") << "MEDIUM" << 0.5 << 0.8 << QSize(217, 198);
}

void TestLoginView::sizeClass()
{
    QFETCH(QString, size);
    QFETCH(double, scaleH);
    QFETCH(double, scaleV);
    QFETCH(QSize, popup);
    Public::currentSize = size;
    Public::scaleH = scaleH;
    Public::scaleV = scaleV;
    LoginView *v = start();
    const bool small = size == u"SMALL"_s;
    QCOMPARE(v->currentState(), size);
    // These comparisons work in both directions: the SMALL measure must be present in SMALL and
    // absent in MEDIUM.
    QCOMPARE(v->terminal()->font().pixelSize() == 30, small);
    QCOMPARE(v->formColumn()->width() == 476, small);
    QCOMPARE(v->serverButton()->height() == 65, small);
    // SMALL forces portrait; MEDIUM leaves the orientation free
    QCOMPARE(m_stage->lock, small ? platform::Stage::ORIENTATION_PORTRAIT : QString());

    // Keeps the run, and with it the popup, alive while sizes and positions are checked.
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 2000, 1));
    signIn(u"ana"_s, u"secreto"_s);
    QCOMPARE(v->mPopUp()->size(), popup);
    if (!small) {
        // the stage turns: the popup is centred on the stage again
        m_stage->size = QSizeF(768, 1024);
        // The size of the fake is a plain field, so the signal has to be emitted by hand for the
        // view to notice the change.
        emit m_stage->resized();
        // The new centre is (384, 512). A popup of 434 x 247 goes to (167, 389), since 512 - 123.5
        // = 388.5 rounds up; one of 217 x 198 goes to (276, 413).
        QCOMPARE(v->mPopUp()->pos(), QPoint(qRound(384 - popup.width() / 2.0), qRound(512 - popup.height() / 2.0)));
    }
    QTest::mouseClick(v->mPopUp()->cancelButton(), Qt::LeftButton);
    // leaving the view frees the orientation
    m_nav->pushView(qorvanePlayerCatalogsHomeView::NAME);
    QCOMPARE(m_stage->lock, u"any"_s);
}

void TestLoginView::loginViewScreenshot()
{
    Public::currentSize = Public::SMALL.get();
    LoginView *v = start();
    QTest::keyClicks(v->terminal(), u"demo"_s);
    QTest::keyClicks(v->pass(), u"demo"_s);
    QTest::keyClick(v->serverButton(), Qt::Key_Home);
    // Lets pending layout and paint events through, so the picture shows the typed text and the
    // chosen server.
    QApplication::processEvents();
    const QImage shot = m_nav->grab().toImage();
    QVERIFY(saveScreenshot(shot, u"screenshot-login-view.png"_s));
    // the theme's white background with the form drawn on it
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::white));
    QVERIFY(v->terminal()->isVisible() && v->asignar()->isVisible());
}

void TestLoginView::storedPasswordUnreadable_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("entry");
    QTest::newRow("store refuses") << true << true;
    // No error from the store, but nothing under the entry either. Both rows must look the same to
    // the user.
    QTest::newRow("no entry") << false << false;
}

void TestLoginView::storedPasswordUnreadable()
{
    QFETCH(bool, fail);
    QFETCH(bool, entry);
    rememberedAccountAtNextStart(u"secreto"_s);
    // The password was written by the helper above and is taken away here, before the view asks
    // for it.
    if (!entry)
        m_secrets->remove(Configuracion::passwordEntry());
    if (fail)
        m_secrets->setReadMode(platform::SecretStoreFake::ReadMode::Fail);
    LoginView *v = start();
    QTRY_VERIFY(!v->isWaitingForStoredPass());
    // remember-me acts as off for this start: the form with the stored account, no run
    QCOMPARE(v->terminal()->text(), u"ana"_s);
    QCOMPARE(v->serverButton()->currentText(), u"Local"_s);
    QCOMPARE(v->pass()->text(), QString());
    QVERIFY(v->passNotice()->isVisible());
    QCOMPARE(v->passNotice()->text(), u"The stored password could not be read."_s);
    // An automatic run would start from the event loop, so the checks that none exists come after
    // the queue has been worked off.
    QVERIFY(waitPastPostedEvents());
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(Configuracion::getChkPass()); // the choice stays for the next start

    // the user types the password: the line goes with the run
    m_secrets->setReadMode(platform::SecretStoreFake::ReadMode::Answer);
    signIn(u"ana"_s, u"secreto"_s, true);
    QVERIFY(v->passNotice()->isHidden());
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    QCOMPARE(m_secrets->value(Configuracion::passwordEntry()), u"secreto"_s);
}

void TestLoginView::storedPasswordNeverAnswers()
{
    rememberedAccountAtNextStart(u"secreto"_s);
    // The store accepts the read and keeps it open, like a keyring that waits for the user to
    // unlock it.
    m_secrets->setReadMode(platform::SecretStoreFake::ReadMode::Hold);
    LoginView *v = start();
    // the form is there at once and waits; nothing runs with an empty password
    QVERIFY(v->isVisible());
    QCOMPARE(v->terminal()->text(), u"ana"_s);
    QVERIFY(waitPastPostedEvents());
    QVERIFY(v->isWaitingForStoredPass());
    QVERIFY(!v->mPopUp());
    QCOMPARE(m_secrets->heldReads(), 1);

    // the user signs in meanwhile; the answer that comes after the run started changes nothing
    activate();
    v->pass()->setFocus();
    QTest::keyClicks(v->pass(), u"secreto"_s);
    // Typing into the password field ends the wait, so that a late answer cannot overwrite what
    // the user has entered.
    QVERIFY(!v->isWaitingForStoredPass());
    QTest::keyClick(v->pass(), Qt::Key_Return);
    QVERIFY(v->mPopUp());
    // A QPointer because the run may be finished and deleted by the time it is compared. If it
    // still exists, it must be the same run: the late answer may not have started a second one.
    QPointer<IndexSyncHelper> run = v->syncHelper();
    // The held answer now differs from the typed password. With equal values the test could not
    // tell whether the answer had been applied.
    m_secrets->setValue(Configuracion::passwordEntry(), u"older"_s);
    m_secrets->answerHeld();
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(v->pass()->text(), u"secreto"_s);
    QVERIFY(!run || run == v->syncHelper());
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    QCOMPARE(Configuracion::getPass(), u"secreto"_s);
}

void TestLoginView::lateAnswerAfterTheViewIsGone()
{
    rememberedAccountAtNextStart(u"secreto"_s);
    m_secrets->setReadMode(platform::SecretStoreFake::ReadMode::Hold);
    QPointer<LoginView> v = start();
    QVERIFY(v->isWaitingForStoredPass());
    // the window closes before the keyring answers
    m_window.reset();
    QTRY_VERIFY(!v);
    m_secrets->answerHeld();
    // The answer still reaches the settings, which asked for it, although the view that waited is
    // gone. No request may follow from it, as there is no form left to submit.
    QTRY_VERIFY(Configuracion::isPassKnown());
    QVERIFY(waitPastPostedEvents());
    QVERIFY(m_server->requests().isEmpty());

    // a view made afterwards is answered from memory and signs in
    LoginView *again = start();
    QTRY_COMPARE(again->pass()->text(), u"secreto"_s);
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
}

void TestLoginView::rememberMeOffStoresNothing_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("home");
    QTest::newRow("signed in") << "secreto" << true;
    QTest::newRow("refused") << "mala" << false;
}

void TestLoginView::rememberMeOffStoresNothing()
{
    QFETCH(QString, password);
    QFETCH(bool, home);
    // An entry left from earlier use, so that its removal can be seen.
    m_secrets->setValue(Configuracion::passwordEntry(), u"earlier"_s);
    LoginView *v = start();
    QCOMPARE(v->rememberMeButton()->currentText(), u"NO"_s);
    QCOMPARE(v->rememberMeButton()->currentIndex(), 0); // a value, not a placeholder
    // Drops what the start itself recorded; the list compared below then holds just the calls
    // caused by signing in.
    m_secrets->clearCalls();
    signIn(u"ana"_s, password, false);
    if (home)
        QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    else
        QTRY_VERIFY(v->mPopUp() && v->mPopUp()->isAlertMode());
    // Exactly one call and no write: turning remember-me off removes the old entry without storing
    // the new password even for a moment. The refused row shows that this does not depend on the
    // server accepting the account.
    QCOMPARE(m_secrets->calls(), QStringList{u"remove:"_s + Configuracion::passwordEntry()});
    QVERIFY(!m_secrets->contains(Configuracion::passwordEntry()));
    // the run's queries still have it
    QCOMPARE(Configuracion::getPass(), password);
    QVERIFY(!Configuracion::getChkPass());
}

void TestLoginView::enterPressesLogin_data()
{
    QTest::addColumn<QString>("focus");
    // The values are object names, used with findChild() in the test; renaming a control in the
    // view breaks its row.
    QTest::newRow("user field") << "terminal";
    QTest::newRow("password field") << "pass";
    QTest::newRow("login button") << "asignar";
    QTest::newRow("server button") << "serverButton";
    QTest::newRow("remember-me button") << "rememberMeButton";
}

void TestLoginView::enterPressesLogin()
{
    QFETCH(QString, focus);
    LoginView *v = start();
    activate();
    // focus lands in the first empty field
    QCOMPARE(QApplication::focusWidget(), v->terminal());
    QTest::keyClicks(v->terminal(), u"ana"_s);
    QTest::keyClick(v->terminal(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), v->pass());
    QTest::keyClicks(v->pass(), u"secreto"_s);
    // The server is chosen before the focus moves to the row's control, so the form is complete
    // and Enter is the last thing missing.
    v->serverButton()->setFocus();
    QTest::keyClick(v->serverButton(), Qt::Key_Home);
    auto *target = v->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    // Sent to whatever has the focus, as a keyboard would do it. For the two lists this means
    // Enter has to submit the form and not open them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(v->mPopUp());
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
}

void TestLoginView::messagePopUpKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestLoginView::messagePopUpKeys()
{
    QFETCH(int, key);
    LoginView *v = start();
    activate();
    // An empty form is refused with the message popup, which takes the focus to its button.
    QTest::keyClick(v->terminal(), Qt::Key_Return); // nothing typed
    QPointer<MessagePopUp> popup = v->fieldsPopUp();
    QVERIFY(popup);
    QCOMPARE(QApplication::focusWidget(), popup->closeButton());
    // keys meant for the form behind it do not start a run
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!v->mPopUp());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!v->fieldsPopUp());
    QTRY_VERIFY(!popup);
    QVERIFY(!v->mPopUp());
    // back where the user types
    QCOMPARE(QApplication::focusWidget(), v->terminal());
}

void TestLoginView::progressPopUpKeys()
{
    LoginView *v = start();
    activate();
    // Holds a single answer, so the second run further down is answered normally.
    QVERIFY(m_server->addFault(kQuery, u"hold"_s, 0, 1));
    QTest::keyClicks(v->terminal(), u"ana"_s);
    QTest::keyClick(v->serverButton(), Qt::Key_Home);
    v->pass()->setFocus();
    QTest::keyClicks(v->pass(), u"mala"_s);
    QTest::keyClick(v->pass(), Qt::Key_Return);
    QVERIFY(v->mPopUp());
    QCOMPARE(QApplication::focusWidget(), v->mPopUp()->cancelButton());
    // Enter does not cancel a run; Escape does
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The popup takes the focus as soon as it opens. A second press of Enter by a user in a hurry
    // would cancel the run if the button reacted to it.
    QVERIFY(v->mPopUp() && v->syncHelper());
    QTRY_COMPARE(serverRequests(*m_server, kQuery), 1); // the query is out
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!v->mPopUp());
    QVERIFY(!v->syncHelper());
    // The focus returns to the field it was in before the popup, so Enter can submit the form
    // again directly.
    QCOMPARE(QApplication::focusWidget(), v->pass());

    // an alert takes Enter on its button; the cancelled run's answer comes first
    QCOMPARE(m_server->releaseAndSettle(kQuery), 1);
    QTest::keyClick(v->pass(), Qt::Key_Return);
    QTRY_VERIFY(v->mPopUp() && v->mPopUp()->isAlertMode());
    QCOMPARE(alertText(v), u"Datos de Acceso no válidos!"_s);
    QCOMPARE(QApplication::focusWidget(), v->mPopUp()->cancelButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(!v->mPopUp());
    QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
}

void TestLoginView::wholeFormAtMinimumSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("SMALL") << "SMALL";
    QTest::newRow("MEDIUM") << "MEDIUM";
}

// Builds its window by hand instead of using start(), because the smallest height depends on the
// layout around the view: the bar, the navigator and no margins.
void TestLoginView::wholeFormAtMinimumSize()
{
    QFETCH(QString, size);
    Public::currentSize = size;
    // laid out as the player's window: the action bar above the views
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(m_window.get());
    bar->setFixedHeight(40);
    // Child of the window, so m_window deletes it; cleanup() needs no extra step for a window
    // built here.
    m_nav = new ViewNavigator(m_window.get());
    // Without a transition the view is in its final place at once, and its geometry can be
    // measured.
    m_nav->setTransitionDuration(0);
    m_nav->setActionBar(bar);
    layout->addWidget(bar);
    layout->addWidget(m_nav, 1);
    // 808 is the 40 of the bar plus 768 for the views. The view is opened at this size and shrunk
    // afterwards, as a user would do it.
    m_window->resize(1024, 808);
    m_window->show();
    m_nav->pushView(LoginView::NAME);
    LoginView *v = login();
    QVERIFY(v);
    // made as small as it gets
    m_window->resize(100, 100);
    QApplication::processEvents();
    QVERIFY(m_window->height() < 700);
    const QRect area = v->rect();
    const QList<QWidget *> controls{v->logoLoginContainer(), v->terminal(),         v->pass(),
                                    v->serverButton(),       v->rememberMeButton(), v->asignar()};
    for (QWidget *w : controls) {
        // A control may sit several containers deep, so its corner is mapped into the view's
        // coordinates before it is compared with the view's area.
        const QRect r(w->mapTo(v, QPoint(0, 0)), w->size());
        // The object name in the message tells which control sticks out.
        QVERIFY2(area.contains(r), qPrintable(w->objectName()));
    }
    // the logo has its picture's height
    QVERIFY(v->logoLoginContainer()->height() > 20);
}

void TestLoginView::rememberMeSaysWhenThePasswordIsNotKept_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("storeWorks");
    // when the store answers the write: "now", "late" (after the server's
    // answer) or "never"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("notice");
    QTest::newRow("SI, no working store: said at sign-in") << true << false << u"now"_s << true;
    QTest::newRow("SI, the store keeps it: straight home") << true << true << u"now"_s << false;
    QTest::newRow("NO, no working store: nothing to keep") << false << false << u"now"_s << false;
    QTest::newRow("SI, the store fails late: said at sign-in") << true << false << u"late"_s << true;
    QTest::newRow("SI, the store keeps it late: home after its answer") << true << true << u"late"_s << false;
    // The store itself works in this row, yet the notice is due: an answer that does not come
    // counts as a password not kept.
    QTest::newRow("SI, the store never answers: said at sign-in") << true << true << u"never"_s << true;
}

void TestLoginView::rememberMeSaysWhenThePasswordIsNotKept()
{
    QFETCH(bool, remember);
    QFETCH(bool, storeWorks);
    QFETCH(QString, answer);
    QFETCH(bool, notice);
    // Both settings are made before the view exists, so they hold for its first contact with the
    // store.
    m_secrets->setAvailable(storeWorks);
    m_secrets->setHoldWrites(answer != u"now"_s);
    LoginView *v = start();
    QPointer<LoginView> guard(v);
    // Shortened for this row alone. The late rows need the view to go on waiting until the test
    // lets the write be answered.
    if (answer == u"never"_s)
        v->passKeptWait = 50;
    QSignalSpy pushed(m_nav, &ViewNavigator::viewChanged);
    signIn(u"ana"_s, u"secreto"_s, remember);
    if (answer == u"late"_s) {
        // the server has answered and the account is stored; the sign-in
        // waits for the store, its popup still up
        QTRY_COMPARE_WITH_TIMEOUT(Configuracion::getFirmaServicio(), u"IDX-A"_s, 10000);
        // The helper being gone shows that the exchange with the server is finished and that the
        // store is what the sign-in still waits for.
        QTRY_VERIFY(!v->syncHelper());
        QCOMPARE(m_secrets->heldWrites(), 1);
        QVERIFY(v->mPopUp() && v->mPopUp()->isOpen() && !v->mPopUp()->isAlertMode());
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
        m_secrets->answerHeldWrites();
    }
    if (notice) {
        QTRY_VERIFY_WITH_TIMEOUT(v->mPopUp() && v->mPopUp()->isAlertMode(), 10000);
        QCOMPARE(alertText(v), LoginView::PASS_NOT_KEPT);
        QCOMPARE(v->mPopUp()->cancelButton()->text(), u"OK"_s);
        // signed in all the same: the account and its signature are stored
        QCOMPARE(m_nav->activeViewName(), LoginView::NAME);
        QCOMPARE(Configuracion::getTerminal(), u"ana"_s);
        QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-A"_s);
        // Unlike the button of a refusal, this one goes on to home and keeps the signature; the
        // checks after this block apply to the rows with and without a notice.
        QTest::mouseClick(v->mPopUp()->cancelButton(), Qt::LeftButton);
    }
    QTRY_COMPARE(m_nav->activeViewName(), qorvanePlayerCatalogsHomeView::NAME);
    QCOMPARE(Configuracion::getFirmaServicio(), u"IDX-A"_s);
    QCOMPARE(Public::catalogsArr.get().size(), 3);
    // The entry exists just when it was asked for, the store works and the write was answered. For
    // the row that never answers this is false, because the write is still held.
    QCOMPARE(m_secrets->contains(Configuracion::passwordEntry()), remember && storeWorks && answer != u"never"_s);
    QTRY_VERIFY(!guard);
}

// Supplies main() with the application object the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLoginView)
#include "tst_loginview.moc"
