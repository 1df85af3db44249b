#pragma once

#include <QGraphicsDropShadowEffect>
#include <QObject>
#include <QPointer>
#include <QToolButton>

class QVariantAnimation;

// The glow of the home view's refresh button that pulses while the server
// holds a newer catalog index than the one stored, and fades out when the
// stored index is current again. The strength survives a new action bar.
class HomeUpdatePulse : public QObject {
    Q_OBJECT
public:
    explicit HomeUpdatePulse(QObject *parent);

    // The refresh button of a new action bar takes the glow.
    void attach(QToolButton *button);
    // The answer of the update checker: the server's index signature.
    void onUpdatesTimerEvent(const QString &firmaServicio);
    void startUpdatePulse();
    void fadeOutUpdatePulse();
    // Press feedback on the button: white while pressed, the pulse's glow after.
    void setPressed(bool pressed);

    bool isPlaying() const;
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

private:
    QPointer<QToolButton> m_button;
    QPointer<QGraphicsDropShadowEffect> m_glowUpdates;
    QVariantAnimation *m_glowAnimateUpdates = nullptr;
    QVariantAnimation *m_glowAnimateUpdatesOFF = nullptr;
    double m_alpha = 0;
};
