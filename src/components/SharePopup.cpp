/*
 * Builds the share dialog and turns a channel press into a bubbling event for whoever opened it.
 * The mode toggles set selectModeVal, which travels with the request. Copy and Twitter dispatch at
 * once; the other channels pass through startDelayed, the timer and timerHandler, and Facebook may
 * add a client check and a web sign-in before its dispatch. m_requestEvent holds the waiting
 * channel, and once m_closing is set, late ticks and client answers do nothing. Leaving ends in
 * requestClose, which dispatches a request and does not close the widget itself.
 */
#include "components/SharePopup.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "components/BitmapImage.h"
#include "components/BusyIndicator.h"
#include "components/SharePopUpSkin.h"
#include "components/share/ShareCancelButton.h"
#include "components/share/ShareSelectButton.h"
#include "components/share/ShareSocialButton.h"
#include "platform/FacebookClient.h"
#include "platform/Stage.h"
#include "platform/WebView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSharePopup, "components.SharePopup")

namespace {
// Prefers the stage's size. Without a stage the size of the top-level window stands in, and
// without either the result is an invalid size.
QSizeF stageSize(const QWidget *fallback)
{
    if (platform::Stage *stage = platform::Stage::instance())
        return stage->stageSize();
    return fallback && fallback->window() ? QSizeF(fallback->window()->size()) : QSizeF();
}

QString deviceOs() { return Public::DEVICE_OS.get(); }
} // namespace

// The skin comes first because the column below is laid out in its content group. The close image
// is a direct child instead, since placeSignIn positions it by coordinates.
SharePopup::SharePopup(QWidget *parent) : PopUpContainer(parent), m_skin(new SharePopUpSkin(this))
{
    setObjectName(QStringLiteral("SharePopup"));
    timer.setInterval(300);
    connect(&timer, &QTimer::timeout, this, &SharePopup::timerHandler);

    QWidget *content = m_skin->contentGroup();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(6);
    m_title = new QLabel(tr("Share"), content);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    column->addWidget(m_title);

    m_selectContainer = new QWidget(content);
    m_selectContainer->setObjectName(QStringLiteral("selectContainer"));
    auto *select = new QVBoxLayout(m_selectContainer);
    select->setContentsMargins(0, 0, 0, 0);
    select->setSpacing(6);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(6);
    m_singleItem = new ShareSelectButton(m_selectContainer);
    m_singleItem->setObjectName(QStringLiteral("singleItem"));
    m_singleItem->setTexto(tr("Single Item"));
    m_printScreen = new ShareSelectButton(m_selectContainer);
    m_printScreen->setObjectName(QStringLiteral("printScreen"));
    m_printScreen->setTexto(tr("Page Screenshot"));
    modes->addWidget(m_singleItem);
    modes->addWidget(m_printScreen);
    select->addLayout(modes);

    // Adds one button to the selection column; the order of the calls is the order from top to
    // bottom.
    auto channel = [this, select](const char *name, const QString &caption) {
        auto *b = new ShareSocialButton(m_selectContainer);
        b->setObjectName(QLatin1String(name));
        b->setTexto(caption);
        select->addWidget(b);
        return b;
    };
    m_facebookButton = channel("facebookButton", tr("Facebook"));
    m_eMailButton = channel("eMailButton", tr("E-mail"));
    m_androidShareButton = channel("androidShareButton", tr("Share..."));
    m_twitterButton = channel("twitterButton", tr("Twitter"));
    m_copyButton = channel("copyButton", tr("Copy Link"));
    column->addWidget(m_selectContainer, 1);

    m_loadingGroup = new QWidget(content);
    m_loadingGroup->setObjectName(QStringLiteral("loadingGroup"));
    auto *loading = new QVBoxLayout(m_loadingGroup);
    m_busyIndicator = new BusyIndicator(m_loadingGroup);
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    m_loadingText = new QLabel(tr("Preparing to share..."), m_loadingGroup);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    loading->addStretch(1);
    loading->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    loading->addWidget(m_loadingText);
    loading->addStretch(1);
    // Shares the column with the selection area. A hidden widget takes no room in a layout, so
    // startDelayed can swap the two in place.
    m_loadingGroup->hide();
    column->addWidget(m_loadingGroup, 1);

    // outside the selection area, so that a request that waits can be cancelled
    m_cancelButton = new ShareCancelButton(content);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setTexto(tr("Cancel"));
    column->addWidget(m_cancelButton);

    m_botonCerrar = new BitmapImage(this);
    m_botonCerrar->setObjectName(QStringLiteral("botonCerrar"));
    m_botonCerrar->setSmooth(true);
    m_botonCerrar->setSource(QStringLiteral(":/components/images/close.svg"));
    // Presses on the image reach botonCerrarPress through eventFilter, which depends on this
    // filter being installed.
    m_botonCerrar->installEventFilter(this);
    m_botonCerrar->setCursor(Qt::PointingHandCursor);
    m_botonCerrar->setElementWidth(50);
    m_botonCerrar->setElementHeight(50);
    m_botonCerrar->hide();

    connect(m_singleItem, &ShareButton::clicked, this, &SharePopup::selectSingleItem);
    connect(m_printScreen, &ShareButton::clicked, this, &SharePopup::selectPrintScreen);
    connect(m_facebookButton, &ShareButton::clicked, this, &SharePopup::facebookPress);
    connect(m_eMailButton, &ShareButton::clicked, this, &SharePopup::mailPress);
    connect(m_androidShareButton, &ShareButton::clicked, this, &SharePopup::androidSharePress);
    connect(m_copyButton, &ShareButton::clicked, this, &SharePopup::copyPress);
    connect(m_twitterButton, &ShareButton::clicked, this, &SharePopup::twitterPress);
    connect(m_cancelButton, &ShareButton::clicked, this, &SharePopup::cancelPress);
    connect(this, &PopUpContainer::mouseDownOutside, this, &SharePopup::cancelPress);
    // whoever closes the chooser, nothing of it stays on the stage or runs on
    connect(this, &PopUpContainer::closed, this, [this] {
        timer.stop();
        // Set here as well, so that a close that did not start in requestClose also silences
        // client answers still on their way.
        m_closing = true;
        detachWebView();
    });

    // the channels each device kind offers; Twitter is shown, and never
    // enabled, only where the share sheet is
    const QString os = deviceOs();
    const bool desktop = os == Public::OS_DESKTOP.get();
    m_androidShareButton->setVisible(os == Public::OS_ANDROID.get());
    m_twitterButton->setVisible(!desktop);
    m_twitterButton->enable = false;
    m_twitterButton->setEnabled(false);

    resize(400, (os == Public::OS_ANDROID.get() || desktop) ? 470 : 550);
    // Has to wait until the toggles, the copy button and the e-mail button exist, as it changes
    // all of them.
    selectSingleItem();
    setCurrentState(QStringLiteral("SMALL"));
    setFocusPolicy(Qt::StrongFocus);
    // The chooser takes the focus once it is open; without it Escape would not reach
    // keyPressEvent.
    connect(this, &PopUpContainer::opened, this, [this] { setFocus(Qt::PopupFocusReason); });
}

// Takes the sign-in view off the stage before its unique_ptr frees it, also when the popup is
// destroyed without having been closed.
SharePopup::~SharePopup()
{
    timer.stop();
    detachWebView();
}

// Gives the close image the same size in whatever state. The guard covers a call made before the
// image exists or after it is gone.
void SharePopup::applyState()
{
    if (m_botonCerrar) {
        m_botonCerrar->setElementWidth(50);
        m_botonCerrar->setElementHeight(50);
    }
}

void SharePopup::resizeEvent(QResizeEvent *event)
{
    PopUpContainer::resizeEvent(event);
    m_skin->setGeometry(rect());
}

void SharePopup::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the cancel path, so the opener gets the same close request as from the button,
    // and the base class does not see the key.
    if (event->key() == Qt::Key_Escape) {
        cancelPress();
        return;
    }
    PopUpContainer::keyPressEvent(event);
}

bool SharePopup::eventFilter(QObject *watched, QEvent *event)
{
    // the type first: a close image being destroyed still passes its last
    // events through here, and is no longer one to compare with
    if (event->type() == QEvent::MouseButtonPress && watched == m_botonCerrar) {
        botonCerrarPress();
        return true;
    }
    return PopUpContainer::eventFilter(watched, event);
}

// ---------------------------------------------------------------- modes

void SharePopup::selectSingleItem()
{
    m_printScreen->setCurrentState(QStringLiteral("up"));
    m_singleItem->setCurrentState(QStringLiteral("down"));
    // Gives back what selectPrintScreen switched off, so the two modes can be changed back and
    // forth.
    m_copyButton->setEnabled(true);
    m_eMailButton->setEnabled(true);
    selectModeVal = ShareMode::singleItem();
}

void SharePopup::selectPrintScreen()
{
    m_printScreen->setCurrentState(QStringLiteral("down"));
    m_singleItem->setCurrentState(QStringLiteral("up"));
    m_copyButton->setEnabled(false);
    // a desktop mail is a mailto link, which carries no attachment
    if (deviceOs() == Public::OS_DESKTOP.get())
        m_eMailButton->setEnabled(false);
    selectModeVal = ShareMode::pageScreenShoot();
}

// ---------------------------------------------------------------- requests

void SharePopup::facebookPress() { startDelayed(ShareEvent::FACEBOOK_EVENT); }
void SharePopup::mailPress() { startDelayed(ShareEvent::MAIL_EVENT); }
void SharePopup::androidSharePress() { startDelayed(ShareEvent::ANDROID_SHARE); }
void SharePopup::copyPress() { dispatchShare(ShareEvent::COPY_EVENT); }
void SharePopup::twitterPress() { dispatchShare(ShareEvent::TWITTER_EVENT); }

// Accepts one delayed request in the life of the popup: m_requestEvent is not cleared again, so
// later presses of a delayed channel are ignored, even after the timer has fired.
void SharePopup::startDelayed(const QString &type)
{
    if (m_closing || timer.isActive() || !m_requestEvent.isEmpty())
        return;
    m_requestEvent = type;
    m_selectContainer->hide();
    m_loadingGroup->show();
    timer.start();
}

void SharePopup::timerHandler()
{
    // The timer repeats by default; stopping it first makes this a single shot, so a slow client
    // is not asked again every 300 ms.
    timer.stop();
    if (m_closing)
        return;
    if (m_requestEvent != ShareEvent::FACEBOOK_EVENT) {
        dispatchShare(m_requestEvent);
        return;
    }
    platform::FacebookClient &client = platform::FacebookClient::instance();
    // With a session at hand there is nothing to sign in to, and the request goes out directly.
    if (client.getSession()) {
        dispatchShare(ShareEvent::FACEBOOK_EVENT);
        return;
    }
    // The answer may come after the popup is gone. The QPointer is null by then and the callback
    // does nothing, where a captured this would dangle.
    QPointer<SharePopup> self(this);
    client.init(Public::FACEBOOK_ID, [self](const std::optional<platform::FacebookSession> &result) {
        if (self)
            self->facebookAppLogin(result);
    });
}

// Second step of a Facebook request, after the client's init: a session leads straight to the
// dispatch, none opens the sign-in page in a web view.
void SharePopup::facebookAppLogin(const std::optional<platform::FacebookSession> &result)
{
    if (m_closing)
        return;
    if (result) {
        dispatchShare(ShareEvent::FACEBOOK_EVENT);
        return;
    }
    // Clears the view and the resize connection of an earlier answer before new ones take their
    // place.
    detachWebView();
    m_webView = platform::WebView::create();
    m_webView->attach();
    placeSignIn();
    // the sign-in band and its close image follow the window's size
    if (platform::Stage *stage = platform::Stage::instance())
        m_stageResized = connect(stage, &platform::Stage::resized, this, [this] {
            if (m_webView && m_webView->isAttached())
                placeSignIn();
        });
    // detachWebView above has hidden the image, so it is shown again now that placeSignIn has
    // given it a position.
    m_botonCerrar->show();
    m_botonCerrar->raise();
    platform::FacebookClient &client = platform::FacebookClient::instance();
    client.setSessionManagement(false);
    QPointer<SharePopup> self(this);
    // The client works on a raw pointer to the view, while m_webView keeps the ownership. The
    // answer continues in facebookUserLogin.
    client.login(
        [self](const std::optional<platform::FacebookSession> &session) {
            if (self)
                self->facebookUserLogin(session);
        },
        PERMISSIONS, m_webView.get());
}

void SharePopup::facebookUserLogin(const std::optional<platform::FacebookSession> &result)
{
    // a failed sign-in leaves the chooser waiting until it is closed
    if (m_closing || !result)
        return;
    // The sign-in page leaves the stage before the opener hears of the request.
    detachWebView();
    dispatchShare(ShareEvent::FACEBOOK_EVENT);
}

// Lays the sign-in out as a band 450 high in the middle of the stage, 100 from its left and right
// edges. A stage of 1024 x 768 gives a view at (100, 159) of 824 x 450.
void SharePopup::placeSignIn()
{
    const QSizeF stage = stageSize(this);
    if (m_webView)
        m_webView->setViewport(QRectF(100, stage.height() / 2 - 225, stage.width() - 200, 450));
    // Relative to the chooser, and right for one centred on the stage. A chooser of 400 x 470 on a
    // stage of 1024 x 768 with an image 50 high gives (612, -40), which is (924, 109) on the
    // stage: the image's bottom left corner meets the band's top right corner.
    m_closeX = width() / 2.0 + stage.width() / 2 - 100;
    m_closeY = height() / 2.0 - 225 - m_botonCerrar->height();
    // the close image lies outside the chooser: the popup layer shows it
    if (auto *layer = qobject_cast<PopUpLayer *>(parentWidget())) {
        // The offsets are in the chooser's coordinates, so they are mapped to the layer's before
        // the layer shows the image.
        m_botonCerrar->move(mapTo(layer, QPoint(qRound(m_closeX), qRound(m_closeY))));
        layer->showOutside(this, m_botonCerrar);
    } else {
        m_botonCerrar->move(qRound(m_closeX), qRound(m_closeY));
    }
}

// Can run several times in a row: a connection already cut, a view missing or detached and an
// image destroyed each turn their step into nothing. The view object itself is kept until the next
// one replaces it or the popup is destroyed.
void SharePopup::detachWebView()
{
    disconnect(m_stageResized);
    if (m_webView && m_webView->isAttached())
        m_webView->detach();
    if (m_botonCerrar)
        m_botonCerrar->hide();
}

void SharePopup::dispatchShare(const QString &type)
{
    if (m_closing)
        return;
    // The mode is read at the moment of the dispatch, not at the press that began the wait.
    ShareEvent request(type, selectModeVal, true);
    EventListeners::dispatch(this, request);
}

// ---------------------------------------------------------------- closing

void SharePopup::cancelPress()
{
    if (m_botonCerrar)
        m_botonCerrar->hide();
    detachWebView();
    requestClose();
}

// Giving up the sign-in gives up the chooser too: this ends in a close request and does not lead
// back to the channels.
void SharePopup::botonCerrarPress()
{
    if (m_botonCerrar)
        m_botonCerrar->hide();
    detachWebView();
    cancelPress();
}

void SharePopup::requestClose()
{
    // a request still waiting for its 300 ms, or for the Facebook client,
    // never follows the close request
    timer.stop();
    // While the popup is still open, a repeated press sends the request again; once it has closed,
    // further calls stop here.
    if (m_closing && !isOpen())
        return;
    // Set before the dispatch, so a listener that calls back into the popup finds share requests
    // already blocked.
    m_closing = true;
    BubblingEvent request(Constants::CLOSE_SHARE_REQUEST, {}, true);
    EventListeners::dispatch(this, request);
}
