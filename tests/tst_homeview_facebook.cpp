// The Facebook account popup of the home view's settings callout, over the
// recording Facebook client and web view.
#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/FacebookSessionPopUp.h"
#include "components/PopUpContainer.h"
#include "platform/FacebookClient.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::FacebookClientFake;
using platform::FacebookSession;
using platform::WebViewFake;

namespace {
// The signed-in user shared by the tests. The popup joins both names into "Actual Session: Ana
// García", and the í also checks that non-ASCII text gets through to the label unchanged.
FacebookSession ana()
{
    FacebookSession s;
    s.userId = u"1"_s;
    s.firstName = u"Ana"_s;
    s.lastName = u"García"_s;
    s.accessToken = u"token"_s;
    return s;
}

// The visibility check makes a click count only where a user could make one. A failed QVERIFY here
// returns from this helper alone: the failure is recorded, but the calling test goes on to its
// next line.
void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Answers each HTTP request on loopback with the one JSON body it was given.
class GraphPeer : public QTcpServer {
public:
    // Read when a request arrives, not when the peer is built, so a test may set it after
    // construction. Its byte count goes into Content-Length.
    QByteArray body;
    QStringList paths;
    GraphPeer()
    {
        // Port 0 lets the system choose a free port, so parallel runs don't collide. url() has to
        // ask serverPort() for the number afterwards.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop until
            // none is pending.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    // The request line reads "GET /me?... HTTP/1.1", so the second piece between
                    // spaces is the path with its query. value(1) gives an empty entry instead of
                    // failing when there is no such piece.
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes once the written bytes are out, which matches the "Connection: close"
                    // header sent above.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(serverPort())); }
};
} // namespace

// Each test, and each data row, runs between init() and cleanup(). init() installs fresh fakes and
// a 1024 x 768 window; the test sets the client's session or the stage size, calls open(), then
// drives the popup by clicks and keys. The fake client holds back its replies until a test calls
// answerInit, answerLogin or answerLogout, so the waiting state in between can be checked.
// desktopClientReadsTheUser leaves the popup out and runs the desktop client against a loopback
// peer.
class TestFacebookPopUp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sessionShownWithoutInit();
    void initAnswers_data();
    void initAnswers();
    void signInPlacesTheWebView_data();
    void signInPlacesTheWebView();
    void everyCloseDetachesTheWebView_data();
    void everyCloseDetachesTheWebView();
    void turnDuringSignIn();
    void desktopSignOut();
    void androidSignOutAsksThenQuits();
    void folderDeletionStaysInside();
    void desktopClientReadsTheUser();
    void keysStayInThePopup();

private:
    FacebookSessionPopUp *open();

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it. m_client and m_stage below are borrowed in the same
    // way: the installed platform objects own them, and the pointers are good until the next
    // install.
    QWidget *m_owner = nullptr;
    FacebookClientFake *m_client = nullptr;
    platform::StageFake *m_stage = nullptr;
    QStringList m_closeRequests;
    int m_quits = 0;
};

// State that outlives a single test is set again here: the device system, which the Android test
// changes, and the close and quit records.
void TestFacebookPopUp::init()
{
    m_folders = std::make_unique<PlayerState>();
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    auto client = std::make_unique<FacebookClientFake>();
    // The raw pointer has to be taken before the move, since the unique_ptr is empty after it. The
    // same holds for the stage.
    m_client = client.get();
    platform::FacebookClient::install(std::move(client));
    auto stage = std::make_unique<platform::StageFake>();
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_owner = new QWidget(m_window.get());
    m_owner->setGeometry(m_window->rect());
    m_window->show();
    m_closeRequests.clear();
    m_quits = 0;
    // The hook turns a quit into a count, so the Android sign-out can be followed to its end
    // inside the running test process.
    FacebookSessionPopUp::setQuitForTests([this] { ++m_quits; });
}

void TestFacebookPopUp::cleanup()
{
    // Deletes the owner and the widgets below it, a popup left open included. This has to come
    // before the attached count is checked, so that the check covers popups a test did not close
    // itself.
    m_window.reset();
    FacebookSessionPopUp::setAndroidDataRootForTests(QString());
    m_folders.reset();
    QCOMPARE(WebViewFake::attachedCount(), 0);
}

// Opens the popup the way its owner would. The popup asks to be closed by sending
// CLOSE_FACEBOOK_REQUEST; the listener here accepts and records that event, then calls close(). A
// test can therefore tell a close the popup asked for from a direct call to close(), which leaves
// m_closeRequests empty.
FacebookSessionPopUp *TestFacebookPopUp::open()
{
    auto *popup = new FacebookSessionPopUp(m_owner);
    // The size is fixed because the expected close image position is worked out from 350 x 250.
    popup->resize(350, 250);
    EventListeners::listen(popup, Constants::CLOSE_FACEBOOK_REQUEST, this, [this, popup](BubblingEvent &e) {
        e.accept();
        m_closeRequests << e.type();
        popup->close();
    });
    popup->open(m_owner, true);
    popup->centerOnOwner();
    return popup;
}

void TestFacebookPopUp::sessionShownWithoutInit()
{
    // Has to be set before open(), because the popup looks for a session while opening. Finding
    // one, it shows the sign-out group at once and makes no client call.
    m_client->session = ana();
    FacebookSessionPopUp *p = open();
    QCOMPARE(p->mensaje(), u"Actual Session: Ana García"_s);
    QVERIFY(p->logOutGroup()->isVisible());
    QVERIFY(!p->groupBusyIndicator()->isVisible());
    QVERIFY(!p->loginGroup()->isVisible());
    QVERIFY(!m_client->calls.contains(u"init:"_s + Public::FACEBOOK_ID));
    QVERIFY(m_client->calls.isEmpty());
}

void TestFacebookPopUp::initAnswers_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("kept session") << true;
    QTest::newRow("none") << false;
}

void TestFacebookPopUp::initAnswers()
{
    QFETCH(bool, success);
    FacebookSessionPopUp *p = open();
    // Comparing the whole list also proves that nothing but init was called. With no session the
    // popup starts here, showing the busy indicator and no buttons until the answer comes.
    QCOMPARE(m_client->calls, QStringList({u"init:"_s + Public::FACEBOOK_ID}));
    QVERIFY(p->groupBusyIndicator()->isVisible());
    QVERIFY(!p->loginGroup()->isVisible() && !p->logOutGroup()->isVisible() && !p->askGroup()->isVisible());
    QVERIFY(!p->botonCerrar()->isVisible());
    // Hands the answer to the waiting callback. A session leads to the sign-out group, an empty
    // optional to the sign-in group.
    QVERIFY(m_client->answerInit(success ? std::optional(ana()) : std::nullopt));
    QCOMPARE(p->logOutGroup()->isVisible(), success);
    QCOMPARE(p->loginGroup()->isVisible(), !success);
    QVERIFY(!p->groupBusyIndicator()->isVisible());
    if (success)
        QCOMPARE(p->sessionLabel()->text(), u"Actual Session: Ana García"_s);
}

void TestFacebookPopUp::signInPlacesTheWebView_data()
{
    QTest::addColumn<QSizeF>("stage");
    QTest::addColumn<QRectF>("viewport");
    // The web view leaves 100 on either side and is centred vertically at a fixed height of 450.
    // For 1024 x 768 that gives a width of 1024 - 200 = 824 and a top of 768 / 2 - 225 = 159.
    QTest::newRow("1024 x 768") << QSizeF(1024, 768) << QRectF(100, 159, 824, 450);
    // the band is always 450 high, above the top on a low stage
    QTest::newRow("480 x 320") << QSizeF(480, 320) << QRectF(100, -65, 280, 450);
}

void TestFacebookPopUp::signInPlacesTheWebView()
{
    QFETCH(QSizeF, stage);
    QFETCH(QRectF, viewport);
    // The stage size is separate from the window's, which stays 1024 x 768. It has to be set
    // before the sign-in click, where the viewport is worked out.
    m_stage->size = stage;
    FacebookSessionPopUp *p = open();
    m_client->answerInit(std::nullopt);
    click(p->loginButton());
    // session management off before the sign-in
    QCOMPARE(m_client->calls.mid(1), QStringList({u"setSessionManagement:off"_s, u"login"_s}));
    QCOMPARE(m_client->lastPermissions, QStringList({u"user_photos"_s, u"publish_stream"_s}));
    auto *web = qobject_cast<WebViewFake *>(p->webView());
    QVERIFY(web);
    QCOMPARE(m_client->lastWebView.data(), p->webView());
    QVERIFY(web->isAttached());
    QCOMPARE(web->viewport(), viewport);
    QVERIFY(p->botonCerrar()->isVisible());
    // The close image is placed in the popup's own coordinates, at the web view's top right
    // corner. With the popup centred, its middle is 175, so a stage 1024 wide gives 175 + 512 -
    // 100 = 587, and one 480 wide gives 175 + 240 - 100 = 315.
    QCOMPARE(p->closeX(), 350 / 2.0 + stage.width() / 2 - 100);
    // Half the popup's height less half the web view's is 125 - 225 = -100; taking off the image's
    // own height sets it just above the web view.
    QCOMPARE(p->closeY(), 250 / 2.0 - 225 - p->botonCerrar()->height());
    QVERIFY(p->groupBusyIndicator()->isVisible());
    // a failed sign-in leaves the popup waiting
    QVERIFY(m_client->answerLogin(std::nullopt));
    QVERIFY(p->isOpen());
    QVERIFY(m_closeRequests.isEmpty());
    p->close();
}

void TestFacebookPopUp::everyCloseDetachesTheWebView_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("signed in") << u"success"_s;
    QTest::newRow("close image") << u"image"_s;
    QTest::newRow("cancel button") << u"cancel"_s;
    QTest::newRow("escape") << u"escape"_s;
    QTest::newRow("owner closes") << u"owner"_s;
}

void TestFacebookPopUp::everyCloseDetachesTheWebView()
{
    QFETCH(QString, how);
    // Guarded pointers, since the popup and its close image are deleted after closing and a plain
    // pointer would dangle in the checks at the end.
    QPointer<FacebookSessionPopUp> p = open();
    m_client->answerInit(std::nullopt);
    click(p->loginButton());
    QCOMPARE(WebViewFake::attachedCount(), 1);
    // the close image lies outside the popup, in the window's popup layer,
    // which lets it go with the popup
    QPointer<QWidget> closeImage = p->botonCerrar();
    QVERIFY(closeImage);
    QCOMPARE(closeImage->parentWidget(), PopUpLayer::of(p->window()));
    if (how == u"success"_s) {
        QVERIFY(m_client->answerLogin(ana()));
    } else if (how == u"image"_s) {
        QWidget *image = p->botonCerrar();
        QTest::mouseClick(image, Qt::LeftButton, {}, image->rect().center());
    } else if (how == u"cancel"_s) {
        click(p->cancelButton());
    } else if (how == u"escape"_s) {
        QTest::keyClick(p, Qt::Key_Escape);
    } else {
        p->close();
    }
    // The owner row calls close() directly, so there is no request to record. The other four ways
    // must each send exactly one.
    if (how != u"owner"_s)
        QCOMPARE(m_closeRequests, QStringList({Constants::CLOSE_FACEBOOK_REQUEST}));
    // The popup may already be deleted or merely closed at this point. The web view, however, must
    // be detached at once, without waiting for the event loop.
    QVERIFY(!p || !p->isOpen());
    QCOMPARE(WebViewFake::attachedCount(), 0);
    // Deletion may come later through the event loop, so these two checks poll instead of testing
    // once.
    QTRY_VERIFY(!p);
    QTRY_VERIFY(!closeImage);
}

void TestFacebookPopUp::turnDuringSignIn()
{
    FacebookSessionPopUp *p = open();
    m_client->answerInit(std::nullopt);
    // no web view yet: a turn changes nothing
    m_stage->turnTo(platform::Stage::TURN_ROTATED_LEFT, QSizeF(768, 1024));
    click(p->loginButton());
    auto *web = qobject_cast<WebViewFake *>(p->webView());
    // On 768 x 1024 the width is 768 - 200 = 568 and the top 512 - 225 = 287. The earlier turn
    // counts through the stage size alone; there was nothing to reload.
    QCOMPARE(web->viewport(), QRectF(100, 512 - 225, 568, 450));
    QCOMPARE(web->reloads, 0);
    m_stage->turnTo(platform::Stage::TURN_DEFAULT, QSizeF(1024, 768));
    QCOMPARE(web->viewport(), QRectF(100, 159, 824, 450));
    // A turn with the web view showing both moves it and reloads the page once.
    QCOMPARE(web->reloads, 1);
}

void TestFacebookPopUp::desktopSignOut()
{
    m_client->session = ana();
    const QString local = platform::FacebookClientDesktop::localObjectFolder();
    // The file makes sure the folder exists, so its absence at the end can only come from the
    // sign-out.
    QVERIFY(writeFileBytes(QDir(local).filePath(u"kept.sol"_s), "x"));
    FacebookSessionPopUp *p = open();
    click(p->logoutButton());
    QCOMPARE(m_client->calls, QStringList({u"logout"_s}));
    QVERIFY(!m_client->lastSite.isEmpty());
    QVERIFY(p->groupBusyIndicator()->isVisible());
    // an answer that is not true leaves the popup waiting
    QVERIFY(m_client->answerLogout(false));
    QVERIFY(p->groupBusyIndicator()->isVisible());
    QVERIFY(QDir(local).exists());
    click(p->cancelButton());
    QCOMPARE(m_closeRequests.size(), 1);

    // The refused sign-out left the client's session in place, so a second popup opens on the
    // sign-out group again.
    FacebookSessionPopUp *again = open();
    click(again->logoutButton());
    QVERIFY(m_client->answerLogout(true));
    QVERIFY(again->loginGroup()->isVisible());
    QVERIFY(!QDir(local).exists());
    // On the desktop a completed sign-out goes back to the sign-in group with the popup still
    // open, and does not quit.
    QVERIFY(again->isOpen());
    QCOMPARE(m_quits, 0);
}

void TestFacebookPopUp::androidSignOutAsksThenQuits()
{
    Public::DEVICE_OS = Public::OS_ANDROID.get();
    Public::appId = u"com.qorvane.player"_s;
    const QString base = m_folders->root() + u"/data"_s;
    // Moves the data root below the test's own folder, so the deletion works on files made here.
    // cleanup() puts the empty value back.
    FacebookSessionPopUp::setAndroidDataRootForTests(base);
    const QStringList folders = FacebookSessionPopUp::androidDataFolders(Public::appId);
    QCOMPARE(folders.size(), 4);
    for (const QString &f : folders)
        QVERIFY(writeFileBytes(QDir(f).filePath(u"entry"_s), "x"));
    // Lies under the same data root but in none of the four folders, to show that sign-out removes
    // those folders and not the whole root.
    const QString keep = FacebookSessionPopUp::androidDataRoot(Public::appId) + u"/files/keep"_s;
    QVERIFY(writeFileBytes(keep, "x"));

    m_client->session = ana();
    FacebookSessionPopUp *p = open();
    click(p->logoutButton());
    // asks first
    QVERIFY(p->askGroup()->isVisible());
    QVERIFY(!p->statusGroup()->isVisible());
    // The first click puts the question and nothing more; the client's logout is called when OK is
    // clicked.
    QVERIFY(m_client->calls.isEmpty());
    click(p->okButton());
    QCOMPARE(p->ask1()->text(), u"Shutting. Please Wait..."_s);
    QCOMPARE(p->ask2()->text(), QString());
    QCOMPARE(m_client->calls, QStringList({u"logout"_s}));
    // the popup may be gone before the answer: the folders go and the application quits all the same
    p->close();
    QVERIFY(m_client->answerLogout(true));
    for (const QString &f : folders)
        QVERIFY2(!QDir(f).exists(), qPrintable(f));
    QVERIFY(QFile::exists(keep));
    QCOMPARE(m_quits, 1);
}

// removeFolderInside() deletes a folder only when it truly lies below the given root. Each refusal
// is checked by its return value, and the file outside must still be there afterwards.
void TestFacebookPopUp::folderDeletionStaysInside()
{
    const QString root = m_folders->root() + u"/data/air.app"_s;
    QVERIFY(writeFileBytes(root + u"/cache/x/entry"_s, "x"));
    const QString outside = m_folders->root() + u"/outside"_s;
    QVERIFY(writeFileBytes(outside + u"/precious"_s, "x"));
    // an empty application id names nothing
    QVERIFY(FacebookSessionPopUp::androidDataFolders(QString()).isEmpty());
    // An id with a path step in it would lead out of the data root, so it gives no folders either.
    QVERIFY(FacebookSessionPopUp::androidDataFolders(u"../x"_s).isEmpty());
    QVERIFY(!FacebookSessionPopUp::removeFolderInside(QString(), outside));
    QVERIFY(!FacebookSessionPopUp::removeFolderInside(root, outside));
    // The text begins with the root, yet the path climbs two levels from data/air.app and ends in
    // the outside folder. Comparing raw strings would let it through.
    QVERIFY(!FacebookSessionPopUp::removeFolderInside(root, root + u"/../../outside"_s));
    // The root itself does not count as inside.
    QVERIFY(!FacebookSessionPopUp::removeFolderInside(root, root));
    // a link inside that points outside is not followed
    QVERIFY(QFile::link(outside, root + u"/cache/link"_s));
    QVERIFY(!FacebookSessionPopUp::removeFolderInside(root, root + u"/cache/link"_s));
    QVERIFY(QFile::exists(outside + u"/precious"_s));
    // The accepted case: without it, a function that refused everything would pass the checks
    // above.
    QVERIFY(FacebookSessionPopUp::removeFolderInside(root, root + u"/cache/x"_s));
    QVERIFY(!QDir(root + u"/cache/x"_s).exists());
}

// Follows one session through three clients: the first signs in, the second finds the kept session
// and signs out, the third finds nothing. Using a new client each time shows that the result comes
// from storage and not from memory.
void TestFacebookPopUp::desktopClientReadsTheUser()
{
    GraphPeer graph;
    graph.body = R"({"id":"7","first_name":"Luis","last_name":"Pérez"})";
    // Both addresses point at the loopback peer, so the client's requests stay on this machine.
    platform::FacebookClientDesktop client(graph.url(), graph.url());
    WebViewFake web;
    std::optional<FacebookSession> answer;
    bool answered = false;
    client.init(u"42"_s, [&](const std::optional<FacebookSession> &s) {
        answered = true;
        answer = s;
    });
    // nothing kept: no session, and the answer comes later
    QVERIFY(!answered);
    QTRY_VERIFY(answered);
    QVERIFY(!answer);
    // Reset before each step; left true, the next QTRY_VERIFY would pass before the new answer
    // arrived.
    answered = false;
    client.setSessionManagement(true);
    client.login(
        [&](const std::optional<FacebookSession> &s) {
            answered = true;
            answer = s;
        },
        {u"user_photos"_s, u"publish_stream"_s}, &web);
    QCOMPARE(web.loaded.size(), 1);
    // The sign-in page is loaded in the web view, and its query carries the id given to init() and
    // the permissions joined by a comma.
    const QUrlQuery dialog(web.loaded.first());
    QCOMPARE(dialog.queryItemValue(u"client_id"_s), u"42"_s);
    QCOMPARE(dialog.queryItemValue(u"scope"_s), u"user_photos,publish_stream"_s);
    // the page comes back to the redirect with the token
    web.attach();
    QUrl back = graph.url();
    back.setPath(u"/connect/login_success.html"_s);
    // The token comes in the fragment, after the #, which a browser does not send to the server;
    // the client has to read it from the address the web view reports.
    back.setFragment(u"access_token=abc&expires_in=60"_s);
    web.navigate(back);
    QVERIFY(!web.isAttached());
    // The web view goes at the redirect, but the answer waits for the user to be read from the
    // peer, so this check has to poll.
    QTRY_VERIFY(answered);
    QVERIFY(answer);
    QCOMPARE(answer->firstName, u"Luis"_s);
    QCOMPARE(answer->lastName, u"Pérez"_s);
    QVERIFY(graph.paths.last().startsWith(u"/me?"_s));
    QCOMPARE(client.getSession()->firstName, u"Luis"_s);
    // the session is kept in the local object folder and found by the next client
    platform::FacebookClientDesktop next(graph.url(), graph.url());
    answered = false;
    next.init(u"42"_s, [&](const std::optional<FacebookSession> &s) {
        answered = true;
        answer = s;
    });
    QTRY_VERIFY(answered);
    QVERIFY(answer);
    // sign-out forgets it
    bool out = false;
    next.logout([&](bool ok) { out = ok; }, u"https://example.invalid"_s);
    QTRY_VERIFY(out);
    QVERIFY(!next.getSession());
    platform::FacebookClientDesktop third(graph.url(), graph.url());
    answered = false;
    third.init(u"42"_s, [&](const std::optional<FacebookSession> &s) {
        answered = true;
        answer = s;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!answer);
}

void TestFacebookPopUp::keysStayInThePopup()
{
    // the home view behind the popup has buttons of its own
    auto *behind = new QPushButton(u"behind"_s, m_owner);
    behind->setObjectName(u"behind"_s);
    behind->show();
    FacebookSessionPopUp *p = open();
    QVERIFY(m_client->answerInit(std::nullopt));
    QVERIFY(p->loginGroup()->isVisible());
    QWindow *window = m_window->windowHandle();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // Sent to the window and not to a widget, so that the key takes the normal route through
        // whatever has the focus.
        QTest::keyClick(window, Qt::Key_Tab);
        // With no focus widget an empty name is recorded, which keeps one entry for each key press
        // and makes the comparison fail clearly.
        seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    // round the shown buttons only: sign in, close, sign in
    QCOMPARE(seen, (QStringList{u"loginButton"_s, u"cancelButton"_s, u"loginButton"_s}));
    // The third Tab ended on the sign-in button, the first of the ring, so one step back has to
    // wrap round to the cancel button.
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), p->findChild<QWidget *>(u"cancelButton"_s));
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(m_closeRequests, QStringList{Constants::CLOSE_FACEBOOK_REQUEST});
}

// Supplies main() with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFacebookPopUp)
#include "tst_homeview_facebook.moc"
