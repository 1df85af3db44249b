/*
 * Carries a launch through a chain of asynchronous steps, where the end of one starts the next:
 * fade out, orientation check, popup, build, push. The orientation check repeats itself through a
 * timer until it may go on. The steps share the current catalog through Public, read anew in each
 * step that uses it, and the popup through m_cPopUp, which is published in Public once it has
 * opened. A failed build or an unregistered viewer leaves the chain through launchFailed(), which
 * takes back the popup, the orientation lock and the fade.
 */
#include "views/CatalogLauncher.h"

#include "com/Catalog.h"
#include "com/DesktopUtils.h"
#include "com/Public.h"
#include "components/GraphicsBitmap.h"
#include "platform/Stage.h"
#include "util/ExecuteDelay.h"
#include "views/CatalogContentView.h"
#include "views/CatalogOrientation.h"
#include "views/ViewFade.h"
#include "views/ViewNavigator.h"

#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QVariantAnimation>

Q_LOGGING_CATEGORY(lcLauncher, "views.CatalogLauncher")

namespace {
// Covers its parent with the colour behind it, from 0 (the parent shows) to 1
// (the parent is fully transparent).
class FadeCurtain : public QWidget {
public:
    static inline const QString NAME = QStringLiteral("fadeCurtain");
    // Looks at direct children only. The name narrows the search and the cast confirms the type,
    // so another child with the same name is passed over.
    static FadeCurtain *of(const QWidget *target)
    {
        for (QObject *child : target->children())
            if (child->objectName() == NAME)
                if (auto *curtain = dynamic_cast<FadeCurtain *>(child))
                    return curtain;
        return nullptr;
    }

    FadeCurtain(QWidget *parent, std::function<QColor()> color) : QWidget(parent), m_color(std::move(color))
    {
        setObjectName(NAME);
        // The curtain lies over the whole parent even at cover 0, so without this it would take
        // the clicks meant for the widgets under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        // No layout manages the curtain; it follows the parent's size by watching its resize
        // events.
        parent->installEventFilter(this);
    }
    double cover() const { return m_cover; }
    void setCover(double c)
    {
        m_cover = qBound(0.0, c, 1.0);
        update();
    }
    void setFade(QAbstractAnimation *a) { m_fade = a; }
    // A fade stopped before its end does not emit finished, so its done callback never runs. The
    // pointer is a QPointer because the animation deletes itself when it stops.
    void stopFade()
    {
        if (m_fade)
            m_fade->stop();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the event go on to the parent, which still has to handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QColor c;
        // The colour is asked for at each paint, so a change behind the view shows while the fade
        // runs.
        if (m_color) {
            c = m_color();
        } else {
            // what lies behind the parent: the navigator's background
            QWidget *behind = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget()
                                                                               : parentWidget();
            c = behind ? behind->palette().color(QPalette::Window) : QColor(Qt::white);
        }
        c.setAlphaF(float(m_cover));
        QPainter p(this);
        p.fillRect(rect(), c);
    }

private:
    std::function<QColor()> m_color;
    double m_cover = 0;
    QPointer<QAbstractAnimation> m_fade;
};
} // namespace

CatalogLauncher::CatalogLauncher(NavigatorView *view, const QString &sizeState)
    : QObject(view), m_view(view), m_sizeState(sizeState)
{
    m_orientationChangeTimer.setInterval(orientationPoll);
    connect(&m_orientationChangeTimer, &QTimer::timeout, this, &CatalogLauncher::orientationTimerHandle);
}

CatalogLauncher::~CatalogLauncher()
{
    // a popup the viewer has not taken over ends with the view
    if (m_cPopUp && Public::buildingCatalogPopUp != m_cPopUp)
        m_cPopUp->close();
}

void CatalogLauncher::start()
{
    // The bar's fade carries no callback; only the end of the view's fade moves the launch on.
    if (ViewNavigator *nav = m_view->navigator(); fadesActionBar && nav && nav->actionBar())
        fade(nav->actionBar(), false);
    fade(m_view, false, [this] { onFadeOutComplete(); });
}

void CatalogLauncher::fadeIn()
{
    // Without a curtain alpha() is 1 and nothing is started. The bar needs no such test, since
    // fade() returns at once when asked to fade in a target that has no curtain.
    if (alpha() < 1)
        fade(m_view, true);
    if (ViewNavigator *nav = m_view->navigator(); fadesActionBar && nav && nav->actionBar())
        fade(nav->actionBar(), true);
}

double CatalogLauncher::alpha() const
{
    const FadeCurtain *curtain = FadeCurtain::of(m_view);
    // A cover of 0.25 reads as alpha 0.75; no curtain means the view shows fully.
    return curtain ? 1.0 - curtain->cover() : 1.0;
}

void CatalogLauncher::fade(QWidget *target, bool in, std::function<void()> done)
{
    // a curtain of the background colour drawn over the target: graphics
    // effects do not nest, and the cards and bar buttons carry their own
    FadeCurtain *curtain = FadeCurtain::of(target);
    if (!curtain) {
        // No curtain means the target already shows, so done runs at once, inside this call.
        if (in) {
            if (done)
                done();
            return;
        }
        curtain = new FadeCurtain(target, curtainColor);
    }
    curtain->stopFade();
    // Children added to the target after the curtain was made would otherwise be drawn above it.
    curtain->raise();
    curtain->show();
    auto *a = new QVariantAnimation(curtain);
    a->setDuration(qMax(0, fadeDuration));
    // Starting from the present cover avoids a jump when a fade is reversed: a fade-out stopped at
    // 0.4 goes back from 0.4 to 0, still over the full fadeDuration.
    a->setStartValue(curtain->cover());
    a->setEndValue(in ? 0.0 : 1.0);
    connect(a, &QVariantAnimation::valueChanged, curtain,
            [curtain](const QVariant &v) { curtain->setCover(v.toDouble()); });
    QPointer<FadeCurtain> guard(curtain);
    // After a fade-out the curtain stays, so alpha() keeps reading 0 and a later fade in has
    // something to start from.
    connect(a, &QAbstractAnimation::finished, this, [guard, in, done = std::move(done)] {
        // an opaque widget needs no curtain
        if (in && guard)
            guard->deleteLater();
        if (done)
            done();
    });
    curtain->setFade(a);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void CatalogLauncher::onFadeOutComplete()
{
    setCatalogOrientation();
    // Must be set before the first check: measured from the initial 0, the wait would already
    // count as over.
    m_orientationWaitStart = QDateTime::currentMSecsSinceEpoch();
    checkScreenRotation();
}

void CatalogLauncher::setCatalogOrientation() { ::setCatalogOrientation(Public::catalogCurrent.get(), true); }

QString CatalogLauncher::getActualOrientation() const
{
    if (actualOrientation)
        return actualOrientation();
    // A square view counts as "H", since only a height greater than the width gives "V".
    return m_view->height() > m_view->width() ? QStringLiteral("V") : QStringLiteral("H");
}

void CatalogLauncher::checkScreenRotation()
{
    emit checkingRotation();
    Catalog *c = Public::catalogCurrent.get();
    // A missing catalog or any value but "H" asks for "V", the same choice the orientation lock
    // makes.
    const QString wanted = c && c->orientation() == QLatin1String("H") ? QStringLiteral("H") : QStringLiteral("V");
    platform::Stage *stage = platform::Stage::instance();
    // the desktop, and a stage that cannot turn, open at once
    const bool desktop = Public::DEVICE_OS.get() == Public::OS_DESKTOP.get() || !stage
                         || !stage->supportsOrientationChange();
    // a stage that does not turn is launched all the same after a while
    const bool waitedEnough = QDateTime::currentMSecsSinceEpoch() - m_orientationWaitStart >= orientationWaitLimit;
    // One of the three is enough. With the default limit of 3000 ms, a stage that never turns is
    // let through by the first poll at or after that time.
    if (!(desktop || getActualOrientation() == wanted || waitedEnough)) {
        // Read again here, so a poll interval changed after construction takes effect.
        m_orientationChangeTimer.setInterval(orientationPoll);
        m_orientationChangeTimer.start();
        return;
    }
    if (waitedEnough && !desktop && getActualOrientation() != wanted)
        qCWarning(lcLauncher) << "the stage did not turn; the catalog opens as it is";
    m_orientationChangeTimer.stop();
    // The size is taken only once the wait is over, so Public gets the final shape before the
    // popup's measures are scaled.
    const QSizeF size = stage ? stage->stageSize() : QSizeF(m_view->width(), m_view->height());
    Public::initValues(size.width(), size.height(), stage ? stage->orientation() : QString());
    m_cPopUp = new BuildingCatalogPopUp(m_view);
    m_cPopUp->setTittle(QStringLiteral("Building Content"));
    m_cPopUp->setAnchoPopUp(434 * Public::scaleH);
    m_cPopUp->setAltoPopUp(247 * Public::scaleV);
    m_cPopUp->setCurrentState(m_sizeState);
    // Connected before open(), so the signal is not missed if it comes during that call;
    // single-shot, so it starts only one build.
    connect(m_cPopUp, &PopUpContainer::opened, this, &CatalogLauncher::onBuildingCatalogPopUpOpen,
            Qt::SingleShotConnection);
    // it stays over the viewer until the viewer closes it
    m_cPopUp->open(m_view, true);
    m_cPopUp->centerOnOwner();
}

void CatalogLauncher::orientationTimerHandle()
{
    // The timer repeats; stopping it first makes one tick lead to one check, which starts it again
    // if needed.
    m_orientationChangeTimer.stop();
    checkScreenRotation();
}

void CatalogLauncher::afterPause(void (CatalogLauncher::*step)())
{
    auto *delay = new ExecuteDelay(this);
    delay->executeDelay(
        [this, delay, step] {
            // Deferred, because this runs inside the delay's own callback.
            delay->deleteLater();
            // on the next frame
            QTimer::singleShot(0, this, step);
        },
        stepDelay);
}

void CatalogLauncher::onBuildingCatalogPopUpOpen()
{
    // From here on the destructor leaves the popup open, as it then belongs to the viewer.
    Public::buildingCatalogPopUp = m_cPopUp;
    afterPause(&CatalogLauncher::loadCatalogStructure);
}

void CatalogLauncher::loadCatalogStructure()
{
    Catalog *c = Public::catalogCurrent.get();
    if (!c || !c->loadCatalogStructure()) {
        qCWarning(lcLauncher) << "the catalog's structure could not be built";
        launchFailed();
        return;
    }
    // the first pages' pictures are decoded during the pause and the slide
    if (c->tipoCatalogo() != Catalog::TIPOCATALOGO_DOCUMENTO) {
        CatalogContentView::holdPicturesNearTheView(c);
        CatalogContentView::decodePicturesAhead(c, 0);
    }
    afterPause(&CatalogLauncher::lauchCatalog);
}

void CatalogLauncher::lauchCatalog()
{
    Catalog *c = Public::catalogCurrent.get();
    const QString name = c && c->tipoCatalogo() == Catalog::TIPOCATALOGO_DOCUMENTO ? DOCUMENT_VIEW : CATALOG_VIEW;
    ViewNavigator *nav = m_view->navigator();
    if (!nav || !ViewNavigator::isRegistered(name)) {
        qCWarning(lcLauncher) << "no viewer named" << name;
        launchFailed();
        return;
    }
    // the window goes back to this state when the viewer is left
    if (Public::DEVICE_OS.get() == Public::OS_DESKTOP.get())
        DesktopUtils::rememberWindow();
    emit pushing();
    const int before = nav->transitionDuration();
    // A navigator with no transition time keeps it. Otherwise the push is made with 300 ms and the
    // old value, say 500, is put back as soon as pushView() returns.
    if (before > 0)
        nav->setTransitionDuration(300);
    NavigatorView *viewer = nav->pushView(name, ViewNavigator::Transition::SlideLeft);
    if (before > 0)
        nav->setTransitionDuration(before);
    // the viewer closes the popup and then fades in from transparent: the
    // screen keeps the popup until the viewer shows
    if (viewer) {
        // Without an open popup no closed signal would come, so the hold starts at once. The limit
        // is captured by value and the viewer is the context, so the connection does not depend on
        // the launcher still existing.
        if (m_cPopUp && m_cPopUp->isOpen())
            connect(
                m_cPopUp, &PopUpContainer::closed, viewer,
                [viewer, limit = popUpHoldLimit] { holdWindowUntilFadeIn(viewer, limit); }, Qt::SingleShotConnection);
        else
            holdWindowUntilFadeIn(viewer, popUpHoldLimit);
    }
    emit pushed();
}

void CatalogLauncher::launchFailed()
{
    GraphicsBitmap::decodeAhead({});
    GraphicsBitmap::holdWhileWanted({});
    if (m_cPopUp) {
        // Cleared only if it is this launch's popup; one published by another launch stays.
        if (Public::buildingCatalogPopUp == m_cPopUp)
            Public::buildingCatalogPopUp.clear();
        m_cPopUp->close();
        m_cPopUp = nullptr;
    }
    if (platform::Stage *stage = platform::Stage::instance())
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
    fadeIn();
    // Sent last, so a listener finds the popup gone, the lock lifted and the fade already started.
    emit failed();
}
