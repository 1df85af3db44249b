#pragma once

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>

namespace platform {

// The surface the player draws on: its size and orientation, full screen,
// rendering quality and, on the desktop, the native window around it.
class Stage : public QObject {
    Q_OBJECT
public:
    static inline const QString QUALITY_LOW = QStringLiteral("low");
    static inline const QString QUALITY_MEDIUM = QStringLiteral("medium");
    static inline const QString ORIENTATION_LANDSCAPE = QStringLiteral("landscape");
    static inline const QString ORIENTATION_PORTRAIT = QStringLiteral("portrait");

    using QObject::QObject;

    virtual QSizeF stageSize() const = 0;
    // "landscape" when wider than high, otherwise "portrait"
    virtual QString orientation() const;
    virtual void setOrientationLock(const QString &orientation) = 0;
    virtual QString orientationLock() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual QString quality() const = 0;
    virtual void setQuality(const QString &quality) = 0;

    // Native window (frame included) in screen pixels.
    virtual QRectF windowGeometry() const = 0;
    virtual void setWindowGeometry(const QRectF &geometry) = 0;
    virtual void setWindowBackground(quint32 rgb) = 0;
    virtual void setWindowVisible(bool visible) = 0;
    virtual QSize screenResolution() const = 0;
    // The part of the screen a window may use (without task bars), in the
    // coordinates of windowGeometry; the whole screen by default.
    virtual QRect availableScreenArea() const { return QRect(QPoint(0, 0), screenResolution()); }
    // The smallest native window (frame included) that shows the content
    // whole; empty when there is no such bound.
    virtual QSize minimumWindowSize() const { return {}; }

    // nullptr until a stage is installed
    static Stage *instance();
    static void install(std::unique_ptr<Stage> stage);

signals:
    void resized();
};

// Records what the player does with the stage; sizes are set by the test.
class StageFake : public Stage {
    Q_OBJECT
public:
    QSizeF size{1024, 768};
    QString lock;
    bool fullScreen = false;
    QString qualityValue = QUALITY_MEDIUM;
    QRectF window{0, 0, 1040, 807};
    QSize screen{1920, 1080};
    quint32 background = 0xFFFFFFFF;
    bool visible = false;
    QRect available; // invalid: the whole screen
    QSize minimumWindow;

    using Stage::Stage;
    QSizeF stageSize() const override { return size; }
    void setOrientationLock(const QString &o) override { lock = o; }
    QString orientationLock() const override { return lock; }
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override { fullScreen = on; }
    QString quality() const override { return qualityValue; }
    void setQuality(const QString &q) override { qualityValue = q; }
    QRectF windowGeometry() const override { return window; }
    void setWindowGeometry(const QRectF &g) override { window = g; }
    void setWindowBackground(quint32 rgb) override { background = rgb; }
    void setWindowVisible(bool v) override { visible = v; }
    QSize screenResolution() const override { return screen; }
    QRect availableScreenArea() const override { return available.isValid() ? available : QRect(QPoint(0, 0), screen); }
    QSize minimumWindowSize() const override { return minimumWindow; }
};

} // namespace platform
