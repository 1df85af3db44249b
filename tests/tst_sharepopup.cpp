// The share chooser: its modes, its delayed and immediate requests, the
// Facebook sign-in, its close paths and its geometry.
#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ShareEvent.h"
#include "components/SharePopUpSkin.h"
#include "components/SharePopup.h"
#include "components/share/ShareCancelButton.h"
#include "components/share/ShareSelectButton.h"
#include "components/share/ShareSocialButton.h"
#include "platform/FacebookClient.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "platform/widgets/StageDesktop.h"
#include "support/PlayerState.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"

#include <QTest>

namespace {
// One event as the popup sent it. Label and mode stay empty when the event is not a ShareEvent, so
// a plain close request is recorded by its type alone.
struct Heard {
    QString type;
    QString label;
    QString mode;
};

// Everything the chooser asks of its opener.
class Opener : public QObject {
public:
    // Hooks one recorder to the six listed event types. An event of another type leaves no trace
    // in the list, so an empty list proves only that none of these six was sent.
    explicit Opener(SharePopup *popup)
    {
        for (const QString &type : {Constants::CLOSE_SHARE_REQUEST, ShareEvent::FACEBOOK_EVENT, ShareEvent::MAIL_EVENT,
                                    ShareEvent::ANDROID_SHARE, ShareEvent::COPY_EVENT, ShareEvent::TWITTER_EVENT})
            EventListeners::listen(popup, type, this, [this](BubblingEvent &e) {
                // The cast gives null for an event that is not a ShareEvent. The tests for null
                // below then put empty strings in the entry.
                auto *share = dynamic_cast<ShareEvent *>(&e);
                // QVERIFY returns from the lambda only. An event that does not bubble marks the
                // test as failed and is not recorded, while the test body runs on.
                QVERIFY(e.bubbles());
                heard << Heard{e.type(), share ? share->shareMode.label : QString(),
                               share ? share->shareMode.type : QString()};
            });
    }
    // Reduces the record to its types, in order of arrival. Comparing it with a one-entry list
    // checks both that the request came and that nothing came before or after it.
    QStringList types() const
    {
        QStringList out;
        for (const Heard &h : heard)
            out << h.type;
        return out;
    }
    QList<Heard> heard;
};

// A filled session, standing for a user who is signed in. The tests hand it to the fake client as
// a success and std::nullopt as a failure.
std::optional<platform::FacebookSession> someone()
{
    return platform::FacebookSession{QStringLiteral("1"), QStringLiteral("Eva"), QStringLiteral("Luna"),
                                     QStringLiteral("t")};
}
} // namespace

// Drives a real popup in a real window, while the Facebook client is a fake that answers only when
// a test calls answerInit or answerLogin. A typical test calls make(), attaches an Opener, clicks
// a button, then reads what the Opener heard. Qt Test runs the private slots as tests; init and
// cleanup wrap each test and each data row, and a slot ending in _data supplies the rows of its
// namesake.
class TestSharePopup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsInSingleItemAndCopiesAtOnce();
    void screenshotModeTakesNoCopy();
    void buttonsThatDoNothingLookDisabled_data();
    void buttonsThatDoNothingLookDisabled();
    void delayedChannels_data();
    void delayedChannels();
    void facebookSignedInAsksAfterTheDelay();
    void facebookSignInInAWebView();
    void signInFollowsTheWindow();
    void closeCancelsThePendingRequest();
    void everyClosePathDetachesTheWebView_data();
    void everyClosePathDetachesTheWebView();
    void heightAndChannelsPerDevice_data();
    void heightAndChannelsPerDevice();
    void centredOverItsOwner();

private:
    SharePopup *make();
    void click(QWidget *w);

    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Not owned: the installed client belongs to the platform layer. The pointer is set anew by
    // init() before each test or row.
    platform::FacebookClientFake *m_facebook = nullptr;
    platform::StageFake *m_stage = nullptr;
};

// Builds a fresh state, fakes and window for each run, so a device or session set by one row does
// not reach the next.
void TestSharePopup::init()
{
    m_state = std::make_unique<PlayerState>();
    // Desktop is the default. Tests for another device overwrite this before they call make().
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    auto facebook = std::make_unique<platform::FacebookClientFake>();
    // The raw pointer must be taken before the move, because the unique_ptr is empty afterwards.
    m_facebook = facebook.get();
    platform::FacebookClient::install(std::move(facebook));
    auto stage = std::make_unique<platform::StageFake>();
    // The stage has the same size as the window below, so stage and window coordinates agree and
    // the expected numbers in the tests hold for both.
    stage->size = QSizeF(960, 640);
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    m_window = std::make_unique<QWidget>();
    m_window->resize(960, 640);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window goes first, so that the widgets still inside it are destroyed while the player state
// exists.
void TestSharePopup::cleanup()
{
    m_window.reset();
    m_state.reset();
}

// Opens a modal popup over the test window. The 30 ms interval keeps delayed requests short; a
// test that needs time to look before the timer fires sets a longer one after this call.
SharePopup *TestSharePopup::make()
{
    auto *popup = new SharePopup;
    popup->timer.setInterval(30);
    popup->open(m_window.get(), true);
    return popup;
}

// Presses the middle of a widget after checking that it can be seen. A failed QVERIFY leaves only
// this helper, so the press is skipped but the calling test goes on.
void TestSharePopup::click(QWidget *w)
{
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void TestSharePopup::startsInSingleItemAndCopiesAtOnce()
{
    SharePopup *popup = make();
    Opener opener(popup);
    QCOMPARE(popup->singleItem()->currentState(), QStringLiteral("down"));
    QCOMPARE(popup->printScreen()->currentState(), QStringLiteral("up"));
    QVERIFY(!popup->twitterButton()->isEnabled());
    // No wait follows this click: the copy request must be in the list as soon as the press
    // returns, unlike the channels that go through the timer.
    click(popup->copyButton());
    QCOMPARE(opener.heard.size(), 1);
    QCOMPARE(opener.heard[0].type, ShareEvent::COPY_EVENT);
    QCOMPARE(opener.heard[0].label, QStringLiteral("Single Item"));
    QCOMPARE(opener.heard[0].mode, QStringLiteral("SINGLE__ITEM"));
    QVERIFY(!popup->loadingGroup()->isVisible());
    popup->close();
}

void TestSharePopup::screenshotModeTakesNoCopy()
{
    SharePopup *popup = make();
    Opener opener(popup);
    click(popup->printScreen());
    QCOMPARE(popup->printScreen()->currentState(), QStringLiteral("down"));
    QCOMPARE(popup->singleItem()->currentState(), QStringLiteral("up"));
    QCOMPARE(popup->selectModeVal.type, Constants::PAGE__SCREENSHOOT);
    QTest::mouseClick(popup->copyButton(), Qt::LeftButton, {}, popup->copyButton()->rect().center());
    // a desktop mail carries no screenshot: e-mail takes no press either
    QTest::mouseClick(popup->eMailButton(), Qt::LeftButton, {}, popup->eMailButton()->rect().center());
    QVERIFY(opener.heard.isEmpty());
    // E-mail asks only after a delay, so an empty list alone would not show that the press was
    // ignored. The idle timer does.
    QVERIFY(!popup->timer.isActive());
    click(popup->singleItem());
    click(popup->copyButton());
    // One entry in total: the earlier press on the copy button was dropped, not kept until the
    // mode changed back.
    QCOMPARE(opener.types(), QStringList{ShareEvent::COPY_EVENT});
    popup->close();
}

void TestSharePopup::buttonsThatDoNothingLookDisabled_data()
{
    QTest::addColumn<QString>("device");
    // Tells whether e-mail still takes a press in screenshot mode. Copy is off in that mode on
    // both devices.
    QTest::addColumn<bool>("mailInScreenshot");
    QTest::newRow("desktop") << QStringLiteral("OS_DESKTOP") << false;
    QTest::newRow("android") << QStringLiteral("OS_ANDROID") << true;
}

void TestSharePopup::buttonsThatDoNothingLookDisabled()
{
    QFETCH(QString, device);
    QFETCH(bool, mailInScreenshot);
    // Set before make(), so the popup is built and opened for this device.
    Public::DEVICE_OS = device;
    SharePopup *popup = make();
    popup->centerOnOwner();
    const QString up = QStringLiteral(":/components/images/shareLargeButton.svg");
    const QString off = QStringLiteral(":/components/images/shareDeactivateButton.svg");
    QCOMPARE(popup->copyButton()->faceSource(), up);
    QCOMPARE(popup->eMailButton()->faceSource(), up);
    QCOMPARE(popup->twitterButton()->faceSource(), off);
    const bool desktop = device == QStringLiteral("OS_DESKTOP");
    // Saved on one device only, since the file name does not carry the device and both rows would
    // use the same one.
    if (desktop)
        QVERIFY(saveScreenshot(m_window.get(), QStringLiteral("screenshot-share-chooser-single-item.png")));

    click(popup->printScreen());
    QCOMPARE(popup->copyButton()->faceSource(), off);
    QCOMPARE(popup->eMailButton()->faceSource(), mailInScreenshot ? up : off);
    QCOMPARE(popup->facebookButton()->faceSource(), up);
    // the captions of what takes no press are dimmed as well
    const QImage shot = m_window->grab().toImage();
    // Reads the single grab taken after the mode change. That image covers the whole window, so
    // the button's position is first mapped into window coordinates.
    auto caption = [&](QWidget *b) {
        // the brightest pixel of the caption's middle row
        const QPoint origin = b->mapTo(m_window.get(), QPoint(0, b->height() / 2));
        int best = 0;
        for (int x = 0; x < b->width(); ++x)
            best = qMax(best, qGray(shot.pixel(origin.x() + x, origin.y())));
        return best;
    };
    // A margin of 40 grey levels out of 255 keeps small rendering differences from passing as
    // dimming. With a Facebook caption at 255, the copy caption must stay below 215.
    QVERIFY2(caption(popup->copyButton()) + 40 < caption(popup->facebookButton()),
             qPrintable(
                 QStringLiteral("%1 %2").arg(caption(popup->copyButton())).arg(caption(popup->facebookButton()))));
    if (desktop)
        QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-share-chooser-page-screenshot.png")));

    click(popup->singleItem());
    QCOMPARE(popup->copyButton()->faceSource(), up);
    QCOMPARE(popup->eMailButton()->faceSource(), up);
    popup->close();
}

void TestSharePopup::delayedChannels_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("request");
    QTest::newRow("mail on the desktop") << "OS_DESKTOP"
                                         << "eMailButton" << ShareEvent::MAIL_EVENT;
    QTest::newRow("mail on iOS") << "OS_MAC"
                                 << "eMailButton" << ShareEvent::MAIL_EVENT;
    QTest::newRow("share sheet on Android") << "OS_ANDROID"
                                            << "androidShareButton" << ShareEvent::ANDROID_SHARE;
}

// Follows one delayed request from press to event: the press swaps the choices for the loading
// group, the timer runs, and the request goes out when it fires.
void TestSharePopup::delayedChannels()
{
    QFETCH(QString, os);
    QFETCH(QString, button);
    QFETCH(QString, request);
    Public::DEVICE_OS = os;
    SharePopup *popup = make();
    Opener opener(popup);
    // Replaces the 30 ms from make(), leaving time for the checks below to run before the timer
    // fires.
    popup->timer.setInterval(150);
    // The column holds the button's object name, which lets one test body serve different buttons.
    click(popup->findChild<QWidget *>(button));
    QVERIFY(!popup->selectContainer()->isVisible());
    QVERIFY(popup->loadingGroup()->isVisible());
    QVERIFY(opener.heard.isEmpty());
    // the request waits for the timer
    QVERIFY(popup->timer.isActive());
    // Lets queued events run. A request that was merely posted, rather than held by the timer,
    // would show up here.
    QVERIFY(waitPastPostedEvents());
    QVERIFY(opener.heard.isEmpty());
    // Keeps the event loop running until the list matches, so the timer can fire. It compares the
    // whole list, which makes reading entry 0 below valid.
    QTRY_COMPARE(opener.types(), QStringList{request});
    QCOMPARE(opener.heard[0].mode, Constants::SINGLE__ITEM);
    // The timer must be idle after the request, or the same request could be sent again.
    QVERIFY(!popup->timer.isActive());
    popup->close();
}

void TestSharePopup::facebookSignedInAsksAfterTheDelay()
{
    // Given to the fake before the press, so the popup finds a user already signed in and needs
    // neither a web view nor a login call.
    m_facebook->session = someone();
    SharePopup *popup = make();
    Opener opener(popup);
    click(popup->facebookButton());
    QVERIFY(opener.heard.isEmpty());
    QTRY_COMPARE(opener.types(), QStringList{ShareEvent::FACEBOOK_EVENT});
    QVERIFY(!popup->webView());
    QVERIFY(!m_facebook->calls.contains(QStringLiteral("login")));
    popup->close();
}

void TestSharePopup::facebookSignInInAWebView()
{
    SharePopup *popup = make();
    Opener opener(popup);
    click(popup->facebookButton());
    // Polled, because the client is not initialised within the click itself.
    QTRY_VERIFY(m_facebook->calls.contains(QStringLiteral("init:") + Public::FACEBOOK_ID));
    // a successful initialisation asks at once; here it fails and the sign-in starts
    QVERIFY(m_facebook->answerInit(std::nullopt));
    QVERIFY(popup->webView());
    QVERIFY(popup->webView()->isAttached());
    // The band leaves 100 at the left and right and is 450 high, centred: 960 - 200 = 760 wide,
    // and 640 / 2 - 225 = 95 from the top.
    QCOMPARE(popup->webView()->viewport(), QRectF(100, 95, 760, 450));
    QCOMPARE(m_facebook->lastPermissions, SharePopup::PERMISSIONS);
    QCOMPARE(m_facebook->lastWebView.data(), popup->webView());
    QVERIFY(m_facebook->calls.contains(QStringLiteral("setSessionManagement:off")));
    QVERIFY(popup->botonCerrar()->isVisible());
    // Popup coordinates, measured from its centre, which lies on the stage's centre. Half the
    // stage less the margin is 480 - 100 = 380, so the image starts at 480 + 380 = 860 in the
    // window.
    QCOMPARE(popup->closeX(), popup->width() / 2.0 + 480 - 100);
    // Half the band and the image's own height of 50 lie above the centre: 320 - 225 - 50 = 45 in
    // the window, which puts the image's lower edge at 95, the top of the band.
    QCOMPARE(popup->closeY(), popup->height() / 2.0 - 225 - 50);
    // the close image's bottom-left corner on the web view's top-right corner
    const QPoint corner = popup->botonCerrar()->geometry().bottomLeft() + QPoint(0, 1);
    QCOMPARE(QPointF(popup->botonCerrar()->parentWidget()->mapTo(m_window.get(), corner)), QPointF(860, 95));
    // a failed sign-in waits; a later success asks
    QVERIFY(m_facebook->answerLogin(std::nullopt));
    QVERIFY(opener.heard.isEmpty());
    click(popup->cancelButton());
    QCOMPARE(opener.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});
    // Cancelling detaches the web view at once, before the opener has answered the request by
    // closing the popup.
    QVERIFY(!popup->webView()->isAttached());
    popup->close();
}

void TestSharePopup::signInFollowsTheWindow()
{
    // the stage is the window itself, as in the player
    platform::Stage::install(std::make_unique<platform::StageDesktop>(m_window.get()));
    SharePopup *popup = make();
    Opener opener(popup);
    click(popup->facebookButton());
    QTRY_VERIFY(m_facebook->calls.contains(QStringLiteral("init:") + Public::FACEBOOK_ID));
    QVERIFY(m_facebook->answerInit(std::nullopt));
    QVERIFY(popup->webView() && popup->webView()->isAttached());
    QCOMPARE(popup->webView()->viewport(), QRectF(100, 95, 760, 450));
    // the user makes the window smaller, then larger, while the sign-in page is up
    for (const QSize size : {QSize(800, 600), QSize(1100, 700)}) {
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        // The same rule for each size: 800 x 600 gives 100, 75, 600 x 450, and 1100 x 700 gives
        // 100, 125, 900 x 450.
        const QRectF band(100, size.height() / 2.0 - 225, size.width() - 200, 450);
        QCOMPARE(popup->webView()->viewport(), band);
        const QPoint centre = popup->mapTo(m_window.get(), popup->rect().center());
        // One pixel of tolerance, because QRect::center() rounds down: a width of 600 runs from 0
        // to 599 and gives 299.
        QVERIFY2(qAbs(centre.x() - size.width() / 2) <= 1 && qAbs(centre.y() - size.height() / 2) <= 1,
                 qPrintable(QStringLiteral("chooser centred at %1,%2").arg(centre.x()).arg(centre.y())));
        // the close image stays on the band's top-right corner, inside the window
        BitmapImage *close = popup->botonCerrar();
        QVERIFY(close->isVisible());
        const QPoint corner =
            close->parentWidget()->mapTo(m_window.get(), close->geometry().bottomLeft() + QPoint(0, 1));
        QCOMPARE(QPointF(corner), band.topRight());
        // The image sits 50 above the band, so a low window could push it out. At a height of 600
        // its top is at 75 - 50 = 25.
        QVERIFY(m_window->rect().contains(close->parentWidget()->mapTo(m_window.get(), close->geometry().topRight())));
    }
    // the close image still closes the sign-in
    QTest::mouseClick(popup->botonCerrar(), Qt::LeftButton, {}, popup->botonCerrar()->rect().center());
    QCOMPARE(opener.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});
    QVERIFY(!popup->webView()->isAttached());
    // once closed, a later change of the window size no longer places it
    m_window->resize(960, 640);
    QTRY_COMPARE(m_window->size(), QSize(960, 640));
    // Still the band for 1100 x 700. Had the popup followed this last resize, it would be 100, 95,
    // 760 x 450.
    QCOMPARE(popup->webView()->viewport(), QRectF(100, 125, 900, 450));
    popup->close();
}

// Covers both stages at which a request can be pending: while the timer runs, and after it, when
// the Facebook client has yet to answer.
void TestSharePopup::closeCancelsThePendingRequest()
{
    SharePopup *popup = make();
    Opener opener(popup);
    popup->timer.setInterval(60);
    click(popup->eMailButton());
    popup->cancelPress();
    QCOMPARE(opener.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});
    QVERIFY(waitPastInterval(60)); // the moment the timer would have fired
    // The list is unchanged, so neither the mail request nor a second close request followed.
    QCOMPARE(opener.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});

    // the same for a Facebook request whose client answers after the close
    SharePopup *second = make();
    Opener late(second);
    click(second->facebookButton());
    // Waits until the client has been asked. From here stopping the timer is no longer enough, and
    // the late answer itself has to be ignored.
    QTRY_VERIFY(m_facebook->calls.contains(QStringLiteral("init:") + Public::FACEBOOK_ID));
    second->cancelPress();
    // Answers with a signed-in user, the case that would otherwise send a Facebook request.
    QVERIFY(m_facebook->answerInit(someone()));
    QCOMPARE(late.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});
    popup->close();
    second->close();
}

void TestSharePopup::everyClosePathDetachesTheWebView_data()
{
    QTest::addColumn<QString>("path");
    // True where the popup must ask its opener to close it. The opener's own close() needs no
    // request, and a successful sign-in sends the Facebook request instead.
    QTest::addColumn<bool>("asks");
    QTest::newRow("cancel button") << "cancel" << true;
    QTest::newRow("press outside") << "outside" << true;
    QTest::newRow("close image") << "botonCerrar" << true;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("closed by its opener") << "close" << false;
    QTest::newRow("sign-in succeeded") << "signedIn" << false;
}

void TestSharePopup::everyClosePathDetachesTheWebView()
{
    QFETCH(QString, path);
    QFETCH(bool, asks);
    // A QPointer, since a close path may destroy the popup. It then turns null, and the checks
    // below accept that as closed.
    QPointer<SharePopup> popup = make();
    Opener opener(popup);
    click(popup->facebookButton());
    QTRY_VERIFY(m_facebook->calls.contains(QStringLiteral("init:") + Public::FACEBOOK_ID));
    // The failed initialisation brings up the web view, so each path starts with one attached.
    QVERIFY(m_facebook->answerInit(std::nullopt));
    QPointer<platform::WebView> web = popup->webView();
    QVERIFY(web && web->isAttached());
    if (path == QLatin1String("cancel"))
        popup->cancelPress();
    else if (path == QLatin1String("outside"))
        emit popup->mouseDownOutside();
    else if (path == QLatin1String("botonCerrar"))
        QTest::mouseClick(popup->botonCerrar(), Qt::LeftButton);
    else if (path == QLatin1String("escape"))
        QTest::keyClick(popup, Qt::Key_Escape);
    else if (path == QLatin1String("close"))
        popup->close();
    else if (path == QLatin1String("signedIn"))
        QVERIFY(m_facebook->answerLogin(someone()));
    QVERIFY(!web || !web->isAttached());
    // Counts across web views, so it also catches one left attached after the popup that used it
    // is gone.
    QCOMPARE(platform::WebViewFake::attachedCount(), 0);
    QVERIFY(!popup || !popup->botonCerrar()->isVisible());
    if (asks)
        QCOMPARE(opener.types(), QStringList{Constants::CLOSE_SHARE_REQUEST});
    if (path == QLatin1String("signedIn"))
        QCOMPARE(opener.types(), QStringList{ShareEvent::FACEBOOK_EVENT});
    // The paths that only ask leave the popup open, so it is closed here. On other paths it may
    // already be gone.
    if (popup)
        popup->close();
}

void TestSharePopup::heightAndChannelsPerDevice_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("shown");
    // Order matters in these lists: they are compared as a whole with the visible buttons in the
    // order findChildren() returns them.
    const QStringList desktop{"facebookButton", "eMailButton", "copyButton"};
    const QStringList ios{"facebookButton", "eMailButton", "twitterButton", "copyButton"};
    const QStringList android{"facebookButton", "eMailButton", "androidShareButton", "twitterButton", "copyButton"};
    QTest::newRow("Android") << "OS_ANDROID" << 470 << android;
    QTest::newRow("iOS") << "OS_MAC" << 550 << ios;
    QTest::newRow("desktop") << "OS_DESKTOP" << 470 << desktop;
    // A device name that is not recognised gets the same height and channels as iOS.
    QTest::newRow("unknown") << "OS_OTHER" << 550 << ios;
}

void TestSharePopup::heightAndChannelsPerDevice()
{
    QFETCH(QString, os);
    QFETCH(int, height);
    QFETCH(QStringList, shown);
    Public::DEVICE_OS = os;
    SharePopup *popup = make();
    QCOMPARE(popup->height(), height);
    QStringList visible;
    for (ShareSocialButton *b : popup->findChildren<ShareSocialButton *>())
        if (b->isVisible())
            visible << b->objectName();
    // Catches a missing button, an extra one and a changed order alike.
    QCOMPARE(visible, shown);
    // every control fits inside the chooser
    for (QWidget *w : popup->findChildren<ShareButton *>())
        if (w->isVisible())
            QVERIFY2(popup->rect().contains(QRect(w->mapTo(popup, QPoint(0, 0)), w->size())),
                     qPrintable(w->objectName()));
    // The sign-in geometry relies on this size: closeY() places the image 50 above the band.
    QCOMPARE(popup->botonCerrar()->size(), QSize(50, 50));
    popup->close();
}

void TestSharePopup::centredOverItsOwner()
{
    SharePopup *popup = make();
    QVERIFY(popup->isModal());
    const QPoint centre = popup->mapTo(m_window.get(), popup->rect().center());
    // The window is 960 x 640, so its centre is 480, 320; one pixel allows for the rounding of
    // QRect::center().
    QVERIFY(qAbs(centre.x() - 480) <= 1 && qAbs(centre.y() - 320) <= 1);
    // The skin's geometry is relative to the popup, so equality with rect() means that it starts
    // at 0, 0 and fills it.
    QCOMPARE(popup->skin()->geometry(), popup->rect());
    popup->close();
}

QTEST_MAIN(TestSharePopup)
#include "tst_sharepopup.moc"
