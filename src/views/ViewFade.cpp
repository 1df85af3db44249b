/*
 * Runs opacity fades on widgets and can freeze a window's painting until a fade-in has begun.
 * fadeWidget() supplies the effect and leaves the timing to fadeOpacity(); holdWindowUntilFadeIn()
 * watches that same effect, so it has to be called after the effect is set and while its opacity
 * is still 0.
 */
#include "views/ViewFade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace {
// Holds a window's updates from its making until release(), which runs once.
class UpdateHold : public QObject {
public:
    explicit UpdateHold(QWidget *window) : QObject(window), m_window(window) { window->setUpdatesEnabled(false); }
    void release()
    {
        if (QWidget *window = m_window) {
            window->setUpdatesEnabled(true);
            // what changed meanwhile was not painted: the next frame paints
            // the whole window once every change of this turn is made
            QMetaObject::invokeMethod(
                window, [window] { window->repaint(); }, Qt::QueuedConnection);
        }
        // Cleared so that a later opacity step or the timer, arriving before the deferred
        // deletion, does not switch updates on again.
        m_window = nullptr;
        deleteLater();
    }

private:
    QPointer<QWidget> m_window;
};
} // namespace

QPropertyAnimation *fadeOpacity(QGraphicsOpacityEffect *effect, qreal to, int duration, QObject *owner,
                                std::function<void()> done)
{
    if (duration <= 0) {
        effect->setOpacity(to);
        // done may delete the effect, as the one from fadeWidget() does, so the effect is not
        // touched after it.
        if (done)
            done();
        return nullptr;
    }
    auto *a = new QPropertyAnimation(effect, "opacity", owner);
    a->setDuration(duration);
    // Starting from the present opacity lets a fade that turns round at 0.4 go on from 0.4 without
    // a jump.
    a->setStartValue(effect->opacity());
    a->setEndValue(to);
    if (done)
        QObject::connect(a, &QPropertyAnimation::finished, owner, done);
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

QPropertyAnimation *fadeWidget(QWidget *widget, bool in, int duration, std::function<void()> done)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(in ? 0 : 1);
        widget->setGraphicsEffect(effect);
    }
    return fadeOpacity(effect, in ? 1.0 : 0.0, duration, widget, [widget, in, done] {
        // After a fade-out the effect stays at 0, which keeps the widget invisible and gives the
        // next fade-in its start.
        if (in)
            widget->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
}

void holdWindowUntilFadeIn(QWidget *view, int maxWait)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    QWidget *window = view->window();
    // If updates are already off, whoever switched them off decides when they return.
    if (!effect || effect->opacity() > 0 || !window->updatesEnabled())
        return;
    auto *hold = new UpdateHold(window);
    QObject::connect(effect, &QGraphicsOpacityEffect::opacityChanged, hold, [hold](qreal opacity) {
        if (opacity > 0)
            hold->release();
    });
    // the effect goes when the fade ends, the view when it is left
    QObject::connect(effect, &QObject::destroyed, hold, &UpdateHold::release);
    // Without this limit a fade that never starts would leave the window frozen.
    QTimer::singleShot(maxWait, hold, &UpdateHold::release);
}
