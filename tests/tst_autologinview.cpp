// The auto-login start mode started from the application object, against the
// local catalog server.
#include "QZM.h"
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/initializer/StartModeAutoLogin.h"
#include "components/DownloadCatalogPopupForAutoLogin.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/PlayerFakes.h"
#include "support/Screenshots.h"
#include "support/StatisticsSupport.h"
#include "support/SyncFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"
#include "util/UpdatesTimerHelper.h"
#include "views/QzmAutologinConfigView.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using View = QzmAutologinConfigView;
using PopUp = DownloadCatalogPopupForAutoLogin;

namespace {
// The request that the tests delay, hold or count.
const QString kQuery = u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s;
const QString kPassword = u"kx-Secret-7731"_s;

// Binds a free port only to learn its number. The probe is destroyed on return, so the port is
// closed again and a connection to it should be refused.
quint16 deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// At file level because a Qt message handler is a plain function and can't carry an object of its
// own.
QStringList s_log;
// Keeps the category along with the text, so a password in either would be found. A message
// without a category gets an empty one.
void collect(QtMsgType, const QMessageLogContext &ctx, const QString &msg)
{
    s_log << QString::fromUtf8(ctx.category ? ctx.category : "") + u' ' + msg;
}
} // namespace

class TestAutologinView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signsInAndOpensHome();
    void refusedAccount_data();
    void refusedAccount();
    void cancelThenRetry();
    void unknownServerLabelStoresNothing();
    void missingAccount_data();
    void missingAccount();
    void databaseFailureLeavesNoControl();
    void offlineSignIn();
    void nextStartChecksTheStoredPasswordOffTheEventThread_data();
    void nextStartChecksTheStoredPasswordOffTheEventThread();
    void cancelWhileTheStoredPasswordIsChecked();
    void passwordNeverLogged();
    void passwordNeverWrittenToTheKeyring();
    void popUpKeys();

private:
    // Builds a new application around the auto-login start mode, shows it and returns the active
    // view, or null if that is of another type.
    View *startApp(const QString &user = u"auto"_s, const QString &password = kPassword,
                   const QString &label = u"Local"_s);
    // Looked up at each use, because Retry replaces the popup and a kept pointer would refer to
    // the old one.
    PopUp *popUp() const { return m_view ? m_view->mPopUp() : nullptr; }

    // Written once in initTestCase() and then served by the new server of each test.
    QTemporaryDir m_fixtureDir;
    std::unique_ptr<CatalogServer> m_server;
    PlayerFakes m_fakes;
    std::unique_ptr<QZM> m_app;
    // Becomes null by itself when the navigator destroys the view.
    QPointer<View> m_view;
};

// Prepares two catalogs, an account that may read both, and one that is bound to another device.
void TestAutologinView::initTestCase()
{
    SyncFixture fixture(m_fixtureDir.path());
    // For the id 41 this gives the scheduler 9441, the signature F41, the cover cover41.jpg and
    // the page p41.jpg.
    for (const QString &id : {u"41"_s, u"42"_s}) {
        SyncFixture::Catalog c;
        c.id = id;
        c.scheduler = u"94"_s + id;
        c.firma = u"F"_s + id;
        c.cover = u"cover"_s + id + u".jpg"_s;
        c.pages = {u"p"_s + id + u".jpg"_s};
        c.fileSize = 256;
        fixture.addCatalog(c);
    }
    fixture.addAccount({u"auto"_s, kPassword, u"IDX-AUTO"_s, u"1"_s, u"0"_s, {u"41"_s, u"42"_s}, {}});
    // The last field names the device that holds the account, which leads to the "being used in
    // another device" alert.
    fixture.addAccount({u"ocupado"_s, kPassword, u"IDX-O"_s, u"1"_s, u"0"_s, {u"41"_s}, u"DEVICE-OTHER"_s});
    QVERIFY(fixture.write());
    // Shortens the pause of the offline sign-in, for the whole run of this test class.
    View::setOfflineWaitForTests(50);
}

// The fakes come first, and the address is set last because the port is known only once the server
// runs.
void TestAutologinView::init()
{
    m_fakes.install();
    m_server = std::make_unique<CatalogServer>(m_fixtureDir.path());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    useLocalServerAt(m_server->port());
}

// The application goes first, while the server and the fakes that it uses are still there.
void TestAutologinView::cleanup()
{
    m_app.reset();
    m_server.reset();
    m_fakes.remove();
}

View *TestAutologinView::startApp(const QString &user, const QString &password, const QString &label)
{
    // Destroys the old application before the next is built. Assigning alone would build the new
    // one first, and both would exist for a moment.
    m_app.reset();
    // the test theme: the auto-login start mode with this account and server label
    m_app =
        std::make_unique<QZM>(std::make_unique<QzmTheme>(std::make_unique<StartModeAutoLogin>(user, password, label)));
    // Without transitions a change of view is complete at once, so the checks need not wait for an
    // animation.
    m_app->navigator()->setTransitionDuration(0);
    m_app->window()->show();
    m_view = qobject_cast<View *>(m_app->navigator()->activeView());
    return m_view;
}

void TestAutologinView::signsInAndOpensHome()
{
    // The delay keeps the sign-in running long enough to look at the popup.
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 300, 1));
    View *v = startApp();
    QVERIFY(v);
    QCOMPARE(Public::tipoAcceso, Constants::STARTMODE_AUTOLOGIN);
    QVERIFY(popUp());
    QVERIFY(popUp()->isOpen() && popUp()->isModal());
    QCOMPARE(popUp()->messageLabel()->text(), u"Looking for Updates"_s);
    QVERIFY(popUp()->cancelButton()->isVisible());
    QVERIFY(!popUp()->retryButton()->isVisible());
    // The popup measures 434 by 247, scaled on each axis and rounded: at a scale of 1.5 it is 651
    // by 371.
    QCOMPARE(popUp()->size(), QSize(qRound(434 * Public::scaleH), qRound(247 * Public::scaleV)));
    QVERIFY(!m_app->actionBar()->isVisible());
    // stored with remember-me and statistics on
    QCOMPARE(Configuracion::getTerminal(), u"auto"_s);
    QCOMPARE(Configuracion::getServerSeleccionado()->label, u"Local"_s);
    QVERIFY(Configuracion::getChkPass());
    QVERIFY(Configuracion::getSendStatistics());
    QApplication::processEvents();
    QVERIFY(saveScreenshot(m_app->window(), u"screenshot-autologin-view.png"_s));

    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    QCOMPARE(Public::catalogsArr.size(), 2);
    // The check runs asynchronously, and result() blocks until it has its answer.
    QCOMPARE(PassManager::checkPass(u"auto"_s, u"Local"_s, kPassword).result(), PassManager::Check::Match);
    QTRY_VERIFY(!m_view); // covered: destroyed
    QApplication::processEvents();
    QVERIFY(saveScreenshot(m_app->window(), u"screenshot-autologin-home.png"_s));

    // back to the first view: a new view signs in again at once
    m_app->navigator()->popToFirstView();
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);
    // The first view was destroyed when home covered it, so the pointer has to be set again to the
    // new one.
    m_view = qobject_cast<View *>(m_app->navigator()->activeView());
    QVERIFY(popUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
}

void TestAutologinView::refusedAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("alert");
    QTest::newRow("wrong password") << u"auto"_s << u"wrong"_s << u"Invalid Credentials!"_s;
    QTest::newRow("account in use") << u"ocupado"_s << kPassword << u"The account is being used in another device!"_s;
}

// Both refusals must end in the popup's alert mode, with Retry in place of Cancel and the view
// unchanged.
void TestAutologinView::refusedAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, alert);
    startApp(user, password);
    QVERIFY(popUp());
    QTRY_COMPARE_WITH_TIMEOUT(popUp()->messageLabel()->text(), alert, 10000);
    QVERIFY(popUp()->isAlertMode());
    QVERIFY(popUp()->retryButton()->isVisible());
    QVERIFY(!popUp()->cancelButton()->isVisible());
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);

    // Retry: a new run with a new popup; nothing of the earlier run stays open
    QPointer<PopUp> first = popUp();
    const int before = m_server->requests().size();
    QTest::mouseClick(first->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(!first);
    QVERIFY(popUp());
    QVERIFY(popUp() != first.data());
    QVERIFY(!popUp()->isAlertMode());
    QTRY_COMPARE_WITH_TIMEOUT(popUp()->messageLabel()->text(), alert, 10000);
    // The same alert alone could be a leftover; more requests prove that Retry asked the server
    // again.
    QVERIFY(m_server->requests().size() > before);
}

// Cancels while the query is unanswered, lets the answer arrive late, then signs in by Retry.
void TestAutologinView::cancelThenRetry()
{
    QVERIFY(m_server->addFault(kQuery, u"hold"_s, 0, 1));
    View *v = startApp();
    QVERIFY(popUp());
    // Cancel must hit a request already under way, so the test waits until the server has seen it.
    QTRY_COMPARE(serverRequests(*m_server, kQuery), 1); // the query is out
    // Set by hand so that there is a signature for Cancel to clear; the comparison below expects
    // it to be empty.
    Configuracion::setFirmaServicio(u"IDX-AUTO"_s);
    QTest::mouseClick(popUp()->cancelButton(), Qt::LeftButton);
    QCOMPARE(popUp()->messageLabel()->text(), u"Download canceled by user"_s);
    QVERIFY(popUp()->retryButton()->isVisible());
    QVERIFY(!popUp()->cancelButton()->isVisible());
    QVERIFY(!v->syncHelper());
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QCOMPARE(Configuracion::getTerminal(), u"auto"_s); // the account stays stored
    // the answer that comes later changes nothing
    QCOMPARE(m_server->releaseAndSettle(kQuery), 1);
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);

    // Puts the server back to its plain state, so the retry is answered normally.
    QVERIFY(m_server->reset());
    QTest::mouseClick(popUp()->retryButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    QCOMPARE(Public::catalogsArr.size(), 2);
}

// With a label that matches no server, the popup opens in alert mode and names it, offers neither
// button, and neither stores the account nor sends a request.
void TestAutologinView::unknownServerLabelStoresNothing()
{
    View *v = startApp(u"auto"_s, kPassword, u"Nowhere"_s);
    QVERIFY(popUp());
    QVERIFY(popUp()->isAlertMode());
    QVERIFY(popUp()->messageLabel()->text().contains(u"Nowhere"_s));
    QVERIFY(!popUp()->retryButton()->isVisible());
    QVERIFY(!popUp()->cancelButton()->isVisible());
    QVERIFY(!v->syncHelper());
    QCOMPARE(Configuracion::getTerminal(), QString());
    QVERIFY(!Configuracion::getChkPass());
    QVERIFY(waitPastPostedEvents());
    QVERIFY(m_server->requests().isEmpty());
}

// Either half of the account missing is enough to stop the start.
void TestAutologinView::missingAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("no user") << QString() << kPassword;
    QTest::newRow("empty password") << u"auto"_s << QString();
}

// The message stands in the view itself here, and no popup opens, unlike the unknown server label.
void TestAutologinView::missingAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    View *v = startApp(user, password);
    QCOMPARE(v->error()->text(), View::MISSING_ACCOUNT);
    QVERIFY(!popUp());
    QVERIFY(!v->syncHelper());
    QCOMPARE(Configuracion::getTerminal(), QString());
    QVERIFY(waitPastPostedEvents());
    QVERIFY(m_server->requests().isEmpty());
}

void TestAutologinView::databaseFailureLeavesNoControl()
{
    // A directory stands where the database file belongs, so the database can't be opened.
    QVERIFY(QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane/Contents.sql"_s));
    View *v = startApp();
    // The popup closes and no error text appears, so the view is left with nothing to press. The
    // run ends before any request is made.
    QTRY_VERIFY(!popUp());
    QVERIFY(!v->syncHelper());
    QCOMPARE(v->error()->text(), QString());
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);
    QVERIFY(m_server->requests().isEmpty());
}

// Needs a first sign-in online, since the offline one can only show the index stored by then.
void TestAutologinView::offlineSignIn()
{
    // an earlier run signed in and stored the index
    startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    m_app.reset();

    // From here on the server can't be reached, so the two catalogs found at the end come from the
    // stored index.
    useLocalServerAt(deadPort());
    startApp();
    QVERIFY(popUp());
    QTRY_COMPARE_WITH_TIMEOUT(popUp()->messageLabel()->text(), u"Offline Mode!\n\nLoading Catalogs History!"_s, 10000);
    QVERIFY(!popUp()->retryButton()->isVisible());
    QVERIFY(!popUp()->cancelButton()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 5000);
    QCOMPARE(Public::catalogsArr.size(), 2);
}

// The next start of the same account: the window is up with its popup and
// the run waits for the stored verifier, which decides whether the index
// signature of the last sign-in still holds.
void TestAutologinView::nextStartChecksTheStoredPasswordOffTheEventThread_data()
{
    // The signature column holds what must be left once the check is done: kept if the stored
    // password matches, empty if it doesn't.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("signature");
    QTest::newRow("same password") << kPassword << "IDX-AUTO";
    QTest::newRow("other password") << "otra"
                                    << "";
}

void TestAutologinView::nextStartChecksTheStoredPasswordOffTheEventThread()
{
    QFETCH(QString, stored);
    QFETCH(QString, signature);
    // A full first run, which leaves the verifier and the index signature behind.
    startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    m_app.reset();
    // Replaces the verifier. Storing is asynchronous, and without the wait the next start could
    // still read the old one.
    PassManager::addPass(u"auto"_s, u"Local"_s, stored).waitForFinished();
    // a new run: nothing known but what the files keep
    useLocalServerAt(m_server->port());
    const qsizetype before = m_server->requests().size();
    // Holds back the query's answer, so the signature is read before a new index could set it
    // again.
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 2000, 1));

    View *v = startApp();
    QVERIFY(m_app->window()->isVisible());
    QVERIFY(popUp() && popUp()->isVisible());
    // The window and popup are up while the check is still pending: the sync helper appears only
    // after it, and no request has gone out.
    QVERIFY(!v->syncHelper());
    QCOMPARE(m_server->requests().size(), before);
    QTRY_VERIFY_WITH_TIMEOUT(v->syncHelper(), 10000);
    QCOMPARE(Configuracion::getFirmaServicio(), signature);
}

// Cancel comes before there is a sync run to stop, so the pending check itself must lose its
// effect.
void TestAutologinView::cancelWhileTheStoredPasswordIsChecked()
{
    startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    m_app.reset();
    useLocalServerAt(m_server->port());
    const qsizetype before = m_server->requests().size();

    View *v = startApp();
    // Makes sure that the check is still pending when Cancel is pressed.
    QVERIFY(!v->syncHelper());
    QTest::mouseClick(popUp()->cancelButton(), Qt::LeftButton);
    QCOMPARE(popUp()->messageLabel()->text(), u"Download canceled by user"_s);
    // the check answers into nothing: no run starts
    PassManager::resetForTests();
    // Two rounds, so that an answer already posted, and anything it posts in turn, would have been
    // delivered before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!v->syncHelper());
    QCOMPARE(m_server->requests().size(), before);
    QCOMPARE(m_app->navigator()->activeViewName(), View::NAME);
}

// Collects all messages over a refused and a successful sign-in, then searches them for both
// passwords.
void TestAutologinView::passwordNeverLogged()
{
    // Debug messages of all categories are switched on, so the quiet ones are searched too.
    QLoggingCategory::setFilterRules(u"*.debug=true"_s);
    s_log.clear();
    QtMessageHandler previous = qInstallMessageHandler(collect);
    startApp(u"auto"_s, u"wrong-pw-5531"_s);
    QTRY_VERIFY_WITH_TIMEOUT(popUp() && popUp()->isAlertMode(), 10000);
    startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    // Put back before the checks, so that their own output isn't collected.
    qInstallMessageHandler(previous);
    // An empty log would pass the loop below without proving anything.
    QVERIFY(!s_log.isEmpty());
    for (const QString &line : std::as_const(s_log)) {
        QVERIFY2(!line.contains(kPassword), qPrintable(line));
        QVERIFY2(!line.contains(u"wrong-pw-5531"_s), qPrintable(line));
    }
}

// Goes through the keys in both states of the popup: a run in progress, and the alert after it was
// canceled.
void TestAutologinView::popUpKeys()
{
    // Keeps the run in progress while the keys are tried.
    QVERIFY(m_server->addFault(kQuery, u"delay"_s, 2000, 1));
    startApp();
    QVERIFY(popUp());
    // Enter never cancels a run; Escape does
    QTest::keyClick(popUp(), Qt::Key_Return);
    QVERIFY(!popUp()->isAlertMode());
    QTest::keyClick(popUp(), Qt::Key_Escape);
    QCOMPARE(popUp()->messageLabel()->text(), u"Download canceled by user"_s);
    // on the alert Escape leaves Retry alone, Enter presses it
    QPointer<PopUp> alert = popUp();
    QTest::keyClick(alert, Qt::Key_Escape);
    QCOMPARE(popUp(), alert.data());
    QVERIFY(m_server->reset());
    // The old popup vanishing shows that Enter started a new run, as a click on Retry does.
    QTest::keyClick(alert, Qt::Key_Return);
    QTRY_VERIFY(!alert);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
}

void TestAutologinView::passwordNeverWrittenToTheKeyring()
{
    // Relies on the fake store being the one installed; only the fake records its calls.
    auto &secrets = static_cast<platform::SecretStoreFake &>(platform::SecretStore::instance());
    // Drops what was recorded before, so the lists compared below hold this test's calls only.
    secrets.clearCalls();
    startApp();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    // the account is stored with remember-me on, its password comes from the settings of the build
    QVERIFY(Configuracion::getChkPass());
    // The password can be read in the running application although the keyring has no entry for
    // it.
    QCOMPARE(Configuracion::getPass(), kPassword);
    QVERIFY(!secrets.contains(Configuracion::passwordEntry()));
    for (const QString &call : secrets.calls())
        QVERIFY2(!call.startsWith(u"write:"_s), qPrintable(call));
    // nor by a later sign-in of the start mode
    m_app->navigator()->popToFirstView();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), qorvanePlayerCatalogsHomeView::NAME, 10000);
    // The whole list is compared, so reads and removals would show up here as well.
    QCOMPARE(secrets.calls(), QStringList());

    // nor by a failed "Sync" with remember-me on, which puts the start mode's account back
    auto *home = qobject_cast<qorvanePlayerCatalogsHomeView *>(m_app->navigator()->activeView());
    QVERIFY(home);
    for (const ViewMenuItem &item : home->viewMenuItems())
        if (item.label == u"Sync"_s)
            item.trigger();
    // If no menu item was called "Sync", the view is still home, the cast gives null and the next
    // check fails.
    auto *login = qobject_cast<qorvaneSyncMobConfiguracion *>(m_app->navigator()->activeView());
    QVERIFY(login);
    QVERIFY(login->rememberMeValue());
    // The fields are emptied first because typed keys are added to text already there.
    login->terminal()->clear();
    QTest::keyClicks(login->terminal(), u"auto"_s);
    login->pass()->clear();
    QTest::keyClicks(login->pass(), u"wrong"_s);
    QTest::mouseClick(login->asignar(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(login->mPopUp() && login->mPopUp()->isAlertMode(), 10000);
    // Canceling the alert is what puts the start mode's account back, and the checks below wait
    // for the popup to be gone.
    QTest::mouseClick(login->mPopUp()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!login->mPopUp());
    QCOMPARE(Configuracion::getPass(), kPassword);
    // The password is held for this run only, which is why the restored account causes no write.
    QCOMPARE(Configuracion::getPassStorage(), Configuracion::PassStorage::RunOnly);
    // the typed password that failed went in as asked, and out again; the start mode's never
    QCOMPARE(secrets.calls(), QStringList({u"write:"_s + Configuracion::passwordEntry(),
                                           u"remove:"_s + Configuracion::passwordEntry()}));
    QVERIFY(!secrets.contains(Configuracion::passwordEntry()));
}

QTEST_MAIN(TestAutologinView)
#include "tst_autologinview.moc"
