/*
 * Drives the glow of a button from a single strength between 0 and 1. Two animations write that
 * strength through setAlpha(): an endless pulse and a short fade to 0, of which one runs at a
 * time. The update checker's answer picks between them by comparing signatures. The strength is
 * kept here rather than in the button, so attach() can give a new button the current look.
 */
#include "views/HomeUpdatePulse.h"

#include "com/config/Configuracion.h"

#include <QVariantAnimation>

HomeUpdatePulse::HomeUpdatePulse(QObject *parent) : QObject(parent)
{
    m_glowAnimateUpdates = new QVariantAnimation(this);
    m_glowAnimateUpdates->setStartValue(0.0);
    // The strength climbs from 0 to 1 in the first 700 ms and is back at 0 after 1400 ms, so the
    // loop joins without a jump.
    m_glowAnimateUpdates->setKeyValueAt(0.5, 1.0);
    m_glowAnimateUpdates->setEndValue(0.0);
    m_glowAnimateUpdates->setDuration(1400);
    m_glowAnimateUpdates->setLoopCount(-1);
    connect(m_glowAnimateUpdates, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setAlpha(v.toDouble()); });
    m_glowAnimateUpdatesOFF = new QVariantAnimation(this);
    // No start value is set here, because fadeOutUpdatePulse() supplies the current strength each
    // time.
    m_glowAnimateUpdatesOFF->setEndValue(0.0);
    m_glowAnimateUpdatesOFF->setDuration(400);
    connect(m_glowAnimateUpdatesOFF, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setAlpha(v.toDouble()); });
}

void HomeUpdatePulse::attach(QToolButton *button)
{
    m_button = button;
    m_glowUpdates = new QGraphicsDropShadowEffect(button);
    m_glowUpdates->setOffset(0, 0);
    m_glowUpdates->setBlurRadius(30);
    button->setGraphicsEffect(m_glowUpdates);
    // A new button has no "glowStep" yet, which reads as 0, so any higher step gives it the style
    // sheet at once.
    setAlpha(m_alpha);
}

void HomeUpdatePulse::setAlpha(double alpha)
{
    m_alpha = qBound(0.0, alpha, 1.0);
    if (m_glowUpdates) {
        m_glowUpdates->setColor(QColor(255, 170, 0, qRound(255 * m_alpha)));
        m_glowUpdates->setEnabled(m_alpha > 0);
    }
    // the glow alone hardly shows around the light face: the face and its
    // rim take the glow's colour too, in steps
    const int step = qRound(m_alpha * 16);
    // The style sheet is set only when the step changes, not on each animation tick. A strength of
    // 0.5 gives step 8 and a = 0.5, hence the face (255, 216, 128) and a rim opacity of 128.
    if (m_button && m_button->property("glowStep").toInt() != step) {
        m_button->setProperty("glowStep", step);
        const double a = step / 16.0;
        // white towards orange (255, 176, 0)
        const QColor face(255, qRound(255 - a * 79), qRound(255 - a * 255));
        m_button->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(%1, %2, %3, 0.9); border: 2px solid rgba(255, 140, 0, %4);"
                           " border-radius: 6px; padding: 1px; }"
                           "QToolButton:pressed { background: white; }")
                .arg(face.red())
                .arg(face.green())
                .arg(face.blue())
                .arg(qRound(255 * a)));
    }
}

void HomeUpdatePulse::setPressed(bool pressed)
{
    if (!m_glowUpdates)
        return;
    if (pressed) {
        // Only the effect is changed; m_alpha keeps the pulse's strength, from which the release
        // restores the glow.
        m_glowUpdates->setEnabled(true);
        m_glowUpdates->setColor(QColor(255, 255, 255, 220));
    } else {
        setAlpha(m_alpha);
    }
}

bool HomeUpdatePulse::isPlaying() const { return m_glowAnimateUpdates->state() == QAbstractAnimation::Running; }

void HomeUpdatePulse::onUpdatesTimerEvent(const QString &firmaServicio)
{
    if (firmaServicio == QLatin1String("-1"))
        return;
    if (firmaServicio != Configuracion::getFirmaServicio())
        startUpdatePulse();
    else
        fadeOutUpdatePulse();
}

void HomeUpdatePulse::startUpdatePulse()
{
    if (isPlaying())
        return;
    // A fade still running would write to the same strength as the pulse.
    m_glowAnimateUpdatesOFF->stop();
    m_glowAnimateUpdates->start();
}

void HomeUpdatePulse::fadeOutUpdatePulse()
{
    // A repeated call during the fade ends here and does not restart it.
    if (!isPlaying())
        return;
    m_glowAnimateUpdates->stop();
    // Starting from the present strength avoids a jump: a pulse stopped at 0.6 fades from 0.6 to
    // 0.
    m_glowAnimateUpdatesOFF->setStartValue(m_alpha);
    m_glowAnimateUpdatesOFF->start();
}
