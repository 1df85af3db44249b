#include "views/ViewFade.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

QPropertyAnimation *fadeOpacity(QGraphicsOpacityEffect *effect, qreal to, int duration, QObject *owner,
                                std::function<void()> done)
{
    if (duration <= 0) {
        effect->setOpacity(to);
        if (done)
            done();
        return nullptr;
    }
    auto *a = new QPropertyAnimation(effect, "opacity", owner);
    a->setDuration(duration);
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
        if (in)
            widget->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
}
