#pragma once

#include "platform/Stage.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// The desktop stage: the player's main window; the stage is its client area.
// It does not turn; Escape (and a Back key, where a keyboard has one) that no
// widget of the window takes is the back key, the Menu key the menu key. A
// window that grows because its content needs more room stays on the screen.
class StageDesktop : public Stage {
    Q_OBJECT
public:
    explicit StageDesktop(QWidget *window);

    QSizeF stageSize() const override;
    void setOrientationLock(const QString &orientation) override { m_lock = orientation; }
    QString orientationLock() const override { return m_lock; }
    bool supportsOrientationChange() const override { return false; }
    QString stageTurn() const override { return TURN_DEFAULT; }
    QString deviceTurn() const override { return TURN_DEFAULT; }
    void setStageTurn(const QString &) override {}
    bool isFullScreen() const override;
    void setFullScreen(bool on) override;
    bool isMaximized() const override;
    void setMaximized(bool on) override;
    QString quality() const override { return m_quality; }
    void setQuality(const QString &quality) override { m_quality = quality; }
    // The desktop runtime frees memory as it goes; the hint is only logged.
    void reclaimMemory(double imminence) override;
    QRectF windowGeometry() const override;
    void setWindowGeometry(const QRectF &geometry) override;
    void setWindowBackground(quint32 rgb) override;
    void setWindowVisible(bool visible) override;
    QSize screenResolution() const override;
    QRect availableScreenArea() const override;
    QSize minimumWindowSize() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // the window grew to a larger minimum size: it is moved back into the
    // screen's available area when that pushed it past an edge
    void keepGrownWindowOnScreen(const QSize &before);

    QPointer<QWidget> m_window;
    QString m_lock;
    QString m_quality = QUALITY_MEDIUM;
    bool m_fullScreen = false;
};

} // namespace platform
