/*
 * Takes a press through two single-shot timers to a share chooser and from there to a share
 * function. The timeouts, the page items' presses and the chooser's answers are connected to the
 * view's handlers, not directly to the methods of the same names here. A release, too much
 * movement or a scroll ends the press through cancelLongPress(), which forgets the pressed object.
 * A press held to the end keeps that object in m_longClickReference for the answer, and
 * closeSharePopup() then removes the chooser and restores paging.
 */
#include "views/CatalogLongPress.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/share/events/ShareEvent.h"
#include "components/ImageCoverGroup.h"
#include "components/MessagePopUp.h"
#include "components/SharePopup.h"
#include "components/share/AndroidShareHelper.h"
#include "components/share/IOSShareHelper.h"
#include "components/share/SocialShareHelper.h"
#include "views/CatalogContentView.h"

#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QPainter>
#include <QVariantAnimation>

Q_DECLARE_LOGGING_CATEGORY(lcCatalogView)

namespace {

// The press animation under the finger: a ring that fills in while the
// press is held.
class TouchLoader : public QWidget {
public:
    explicit TouchLoader(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("touchLoader"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(100, 100);
        m_run.setStartValue(0.0);
        m_run.setEndValue(1.0);
        m_run.setDuration(650);
        // Only a repaint is asked for; paintEvent() reads the progress from the animation itself.
        QObject::connect(&m_run, &QVariantAnimation::valueChanged, this, [this] { update(); });
        hide();
    }
    void play(int duration)
    {
        // Starting a running animation does nothing, so it is stopped first to begin again from 0.
        // The lower bound of 1 covers a timer interval set to 0.
        m_run.stop();
        m_run.setDuration(qMax(1, duration));
        m_run.start();
    }
    void stop() { m_run.stop(); }
    bool isPlaying() const { return m_run.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the pen: the circle is 84 wide in the 100 wide widget, and the
        // 8 wide stroke reaches 4 beyond it, still inside.
        const QRectF r = QRectF(rect()).adjusted(8, 8, -8, -8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawEllipse(r);
        p.setPen(QPen(QColor(0xd9, 0x82, 0x2b), 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const double done = m_run.currentValue().toDouble();
        // Angles are in sixteenths of a degree: 90 * 16 is the top, and a negative span runs
        // clockwise. At 0.25 the span is -1440, a quarter turn.
        p.drawArc(r, 90 * 16, -int(360 * 16 * done));
    }

private:
    QVariantAnimation m_run;
};

bool onIos() { return Public::DEVICE_OS.get() == Public::OS_IOS.get(); }
bool onAndroid() { return Public::DEVICE_OS.get() == Public::OS_ANDROID.get(); }
bool onDesktop() { return Public::DEVICE_OS.get() == Public::OS_DESKTOP.get(); }

// Says so when no mail program took the mail; the button closes the message.
void showNoMailProgram(QWidget *owner)
{
    auto *popup = new MessagePopUp(owner);
    popup->setObjectName(QStringLiteral("noMailProgram"));
    popup->resize(434, 247);
    popup->setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    popup->setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    popup->setSecondMessageVisible(true);
    popup->setFirstMessage(SocialShareHelper::NO_MAIL_PROGRAM);
    popup->setSecondMessage(SocialShareHelper::NO_MAIL_PROGRAM_HINT);
    // The request may arrive after the popup is destroyed; the guard is then null and nothing is
    // closed.
    QPointer<MessagePopUp> guard(popup);
    EventListeners::listen(popup, Constants::CLOSE_MESSAGE_REQUEST, popup, [guard](BubblingEvent &e) {
        e.accept();
        if (guard)
            guard->close();
    });
    popup->open(owner, true);
    popup->centerOnOwner();
}

// Must name the same types as the table in listenShareAnswers(). A type missing here would still
// be listened to after the others were dropped.
const QStringList &shareAnswers()
{
    static const QStringList answers{Constants::CLOSE_SHARE_REQUEST, ShareEvent::FACEBOOK_EVENT,
                                     ShareEvent::MAIL_EVENT,         ShareEvent::ANDROID_SHARE,
                                     ShareEvent::COPY_EVENT,         ShareEvent::TWITTER_EVENT};
    return answers;
}

// A ShareEvent carries the mode in its own field; other events are expected to carry it as text in
// the payload.
QString modeType(const BubblingEvent &event)
{
    if (auto *share = dynamic_cast<const ShareEvent *>(&event))
        return share->shareMode.type;
    return event.payload().toString();
}

} // namespace

CatalogLongPress::CatalogLongPress(CatalogContentView &view) : QObject(&view), m_view(view)
{
    m_pressDelayer.setSingleShot(true);
    m_pressDelayer.setInterval(400);
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(650);
    // A child of the view, which therefore deletes it; it stays hidden until handleTouch() shows
    // it.
    m_touchLoader = new TouchLoader(&view);
    connect(&m_pressDelayer, &QTimer::timeout, &view, &CatalogContentView::handleTouch);
    connect(&m_pressTimer, &QTimer::timeout, &view, &CatalogContentView::pressTimerHandler);
}

CatalogLongPress::~CatalogLongPress() = default;

SharePopup *CatalogLongPress::sPopUp() const { return m_sPopUp; }

void CatalogLongPress::scrollStarted()
{
    // Set even when no timer runs, so a scroll that comes just before the chooser is built still
    // stops it. The next mouse down clears it.
    m_preventSharePopup = true;
    m_pressDelayer.stop();
    if (m_pressTimer.isActive())
        cancelLongPress();
}

void CatalogLongPress::listenLongPress(bool on)
{
    // Returning on an unchanged state keeps the listeners from being registered twice. Switching
    // off again still ends a press under way.
    if (on == m_listeningPresses) {
        if (!on)
            cancelLongPress();
        return;
    }
    m_listeningPresses = on;
    if (on) {
        CatalogContentView *view = &m_view;
        EventListeners::listen(view, ItemSelectEvent::ITEM_MOUSE_DOWN, this,
                               [view](BubblingEvent &e) { view->itemPage_MouseDown(e); });
        EventListeners::listen(view, ItemSelectEvent::ITEM_MOUSE_UP, this,
                               [view](BubblingEvent &e) { view->itemPage_MouseUp(e); });
    } else {
        EventListeners::unlisten(&m_view, ItemSelectEvent::ITEM_MOUSE_DOWN, this);
        EventListeners::unlisten(&m_view, ItemSelectEvent::ITEM_MOUSE_UP, this);
        cancelLongPress();
    }
}

void CatalogLongPress::itemPage_MouseDown(BubblingEvent &event)
{
    auto *press = dynamic_cast<ItemSelectEvent *>(&event);
    // A press that is not an ItemSelectEvent is read from the payload; the point is in window
    // coordinates, as handleTouch() maps it from there.
    m_touchPoint = press ? press->touchPoint : event.payload().toPointF();
    m_touchTarget = event.target();
    m_preventSharePopup = false;
    // A second press during the wait does not restart the timer, but its point and target replace
    // the earlier ones.
    if (!m_pressDelayer.isActive())
        m_pressDelayer.start();
}

void CatalogLongPress::itemPage_MouseUp(BubblingEvent &)
{
    // Once the chooser is up neither timer runs, so the release that follows leaves it and the
    // pressed object alone.
    if (m_pressDelayer.isActive())
        m_pressDelayer.stop();
    if (m_pressTimer.isActive())
        cancelLongPress();
}

void CatalogLongPress::handleTouch()
{
    // The press animation already runs; starting over would reset the move count and the time
    // held.
    if (m_pressTimer.isActive())
        return;
    m_moveMouseCount = 8;
    m_longClickReference = m_touchTarget;
    m_listeningMoves = true;
    // Centres the ring on the finger: a point at (200, 300) in the view puts the 100 by 100 widget
    // at (150, 250).
    const QPoint centre = m_view.mapFrom(m_view.window(), m_touchPoint.toPoint());
    m_touchLoader->move(centre.x() - m_touchLoader->width() / 2, centre.y() - m_touchLoader->height() / 2);
    m_touchLoader->show();
    m_touchLoader->raise();
    // The ring is given the timer's interval, so it closes as the chooser is due. The cast is
    // needed because the header knows the ring only as a QWidget.
    static_cast<TouchLoader *>(m_touchLoader)->play(m_pressTimer.interval());
    m_pressTimer.start();
}

void CatalogLongPress::mainContainer_mouseMoveHandler()
{
    if (!m_pressTimer.isActive())
        return;
    // The first eight moves bring the count from 8 to 0 and the ninth cancels, which allows for a
    // finger that trembles.
    if (m_moveMouseCount == 0)
        cancelLongPress();
    else
        --m_moveMouseCount;
}

// Stopping idle timers and hiding a hidden ring change nothing, so callers need not check whether
// a press is under way.
void CatalogLongPress::cancelLongPress()
{
    m_pressDelayer.stop();
    m_pressTimer.stop();
    if (m_touchLoader) {
        static_cast<TouchLoader *>(m_touchLoader)->stop();
        m_touchLoader->hide();
    }
    m_longClickReference = nullptr;
    m_listeningMoves = false;
}

// Does the cleanup itself instead of calling cancelLongPress(), which would drop
// m_longClickReference; the chooser's answer still needs it.
void CatalogLongPress::pressTimerHandler()
{
    m_pressDelayer.stop();
    m_pressTimer.stop();
    static_cast<TouchLoader *>(m_touchLoader)->stop();
    m_touchLoader->hide();
    m_listeningMoves = false;
    // one chooser at a time: an older one still open is closed first
    if (m_sPopUp)
        closeSharePopup();
    auto *popup = new SharePopup;
    popup->setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    popup->setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    // Set before listening, because listenShareAnswers() works on this member and returns when it
    // is null.
    m_sPopUp = popup;
    listenShareAnswers(true);
    if (m_preventSharePopup) {
        // the pager began to scroll after the press: the chooser is dropped unseen
        listenShareAnswers(false);
        m_sPopUp = nullptr;
        delete popup;
        return;
    }
    // Keeps the pages still under the chooser; closeSharePopup() turns paging back on.
    m_view.setPaging(false);
    // the chooser's veil takes the release of this press: the page item
    // holding the press lets it go now, or it would take the next press too
    if (CatalogPager *pager = m_view.listaScroller(); pager && pager->scene())
        if (QGraphicsItem *holder = pager->scene()->mouseGrabberItem())
            holder->ungrabMouse();
    popup->open(&m_view, true);
    popup->centerOnOwner();
}

void CatalogLongPress::listenShareAnswers(bool on)
{
    if (!m_sPopUp)
        return;
    if (!on) {
        for (const QString &type : shareAnswers())
            EventListeners::unlisten(m_sPopUp, type, this);
        return;
    }
    // each answer goes to the view's handler of its channel
    using Handler = void (CatalogContentView::*)(BubblingEvent &);
    const std::pair<QString, Handler> answers[] = {
        {Constants::CLOSE_SHARE_REQUEST, &CatalogContentView::cancelSharePopup},
        {ShareEvent::FACEBOOK_EVENT, &CatalogContentView::facebookShareHandler},
        {ShareEvent::MAIL_EVENT, &CatalogContentView::mailShareHandler},
        {ShareEvent::ANDROID_SHARE, &CatalogContentView::androidShareHandler},
        {ShareEvent::COPY_EVENT, &CatalogContentView::copyShareHandler},
        {ShareEvent::TWITTER_EVENT, &CatalogContentView::twitterShareHandler},
    };
    CatalogContentView *view = &m_view;
    for (const auto &[type, handler] : answers)
        EventListeners::listen(m_sPopUp, type, this, [view, handler](BubblingEvent &e) {
            // Accepted before the handler runs, since most handlers close the chooser the event
            // came from.
            e.accept();
            (view->*handler)(e);
        });
}

void CatalogLongPress::closeSharePopup()
{
    // Comes before the null check, so paging returns even when the chooser has already gone.
    m_view.restorePaging();
    if (!m_sPopUp)
        return;
    // Listeners go first so that closing cannot bring in another answer, and the member is cleared
    // before close() so that a nested call finds nothing left to close.
    listenShareAnswers(false);
    SharePopup *popup = m_sPopUp;
    m_sPopUp = nullptr;
    if (popup->isOpen())
        popup->close();
    else
        popup->deleteLater();
}

void CatalogLongPress::cancelSharePopup() { closeSharePopup(); }

void CatalogLongPress::facebookShareHandler(BubblingEvent &event)
{
    // The mode and the pressed object are taken before the chooser closes. The local QPointer
    // turns null if the pressed object is destroyed meanwhile.
    const QString type = modeType(event);
    QPointer<QObject> pressed = m_longClickReference;
    closeSharePopup();
    SocialShareHelper::shareViaFacebook(type, pressed, m_view.slotAt(m_view.nroPaginaVisible()));
}

void CatalogLongPress::mailShareHandler(BubblingEvent &event)
{
    const QString type = modeType(event);
    QPointer<QObject> pressed = m_longClickReference;
    closeSharePopup();
    PageRendererGroup *visible = m_view.slotAt(m_view.nroPaginaVisible());
    // Each platform has its own mail path, and only the desktop one reports back that no program
    // took the mail. On any other platform the chooser just closes.
    if (onIos())
        IOSShareHelper::shareViaMail(type, pressed, visible);
    else if (onAndroid())
        AndroidShareHelper::shareViaMail(type, pressed, visible);
    else if (onDesktop()
             && SocialShareHelper::shareViaDesktopMail(type, pressed, visible)
                    == SocialShareHelper::DesktopMail::NoMailProgram)
        showNoMailProgram(&m_view);
}

void CatalogLongPress::androidShareHandler(BubblingEvent &event)
{
    const QString type = modeType(event);
    QPointer<QObject> pressed = m_longClickReference;
    closeSharePopup();
    AndroidShareHelper::shareContent(type, pressed, m_view.slotAt(m_view.nroPaginaVisible()));
}

void CatalogLongPress::copyShareHandler(BubblingEvent &)
{
    // Here the link is copied while the chooser is still open, so the listeners are dropped first
    // to keep a second answer out.
    listenShareAnswers(false);
    SocialShareHelper::shareViaCopyLink(m_longClickReference, m_view.slotAt(m_view.nroPaginaVisible()));
    closeSharePopup();
}

void CatalogLongPress::twitterShareHandler(BubblingEvent &) {}
