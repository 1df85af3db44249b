#pragma once

#include <QtGlobal>
#include <functional>

class QGraphicsOpacityEffect;
class QObject;
class QPropertyAnimation;
class QWidget;

// Animates the effect's opacity to `to` over `duration` ms; a duration of 0 or
// less sets it at once. `done` runs once the opacity is reached. The animation
// belongs to `owner`; it is returned while it runs, nullptr when it ended at once.
QPropertyAnimation *fadeOpacity(QGraphicsOpacityEffect *effect, qreal to, int duration, QObject *owner,
                                std::function<void()> done);

// Fades the whole widget in or out through an opacity effect it gets when it
// has none; a widget fully faded in draws without the effect again.
QPropertyAnimation *fadeWidget(QWidget *widget, bool in, int duration, std::function<void()> done);

// Keeps what the view's window shows on the screen while the view, still
// fully transparent before its fade-in, would show nothing: the window's
// screen updates wait for the first step of the fade (at most maxWait ms),
// so the frame that takes a popup off the screen is the first one that shows
// the view. Nothing is held when the view has no opacity effect at 0.
void holdWindowUntilFadeIn(QWidget *view, int maxWait);
