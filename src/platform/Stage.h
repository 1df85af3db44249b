#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>

namespace platform {

// The device's back and menu keys as the stage reports them. A listener that
// acts on the key prevents its default action (on Android, the back key
// leaves the application).
class DeviceKeyEvent {
public:
    enum class Key { Back, Menu };
    explicit DeviceKeyEvent(Key key) : m_key(key) {}
    Key key() const { return m_key; }
    void preventDefault() { m_prevented = true; }
    bool isDefaultPrevented() const { return m_prevented; }

private:
    Key m_key;
    bool m_prevented = false;
};

// The surface the player draws on: its size and orientation, full screen,
// rendering quality, the device keys and, on the desktop, the native window
// around it.
class Stage : public QObject {
    Q_OBJECT
public:
    static inline const QString QUALITY_LOW = QStringLiteral("low");
    static inline const QString QUALITY_MEDIUM = QStringLiteral("medium");

    // The stage's shape, and the aspect ratio it may be locked to.
    static inline const QString ORIENTATION_LANDSCAPE = QStringLiteral("landscape");
    static inline const QString ORIENTATION_PORTRAIT = QStringLiteral("portrait");
    // The lock that leaves the stage free to turn.
    static inline const QString ORIENTATION_ANY = QStringLiteral("any");

    // How the stage, or the device, is turned from its default position.
    static inline const QString TURN_DEFAULT = QStringLiteral("default");
    static inline const QString TURN_ROTATED_LEFT = QStringLiteral("rotatedLeft");
    static inline const QString TURN_ROTATED_RIGHT = QStringLiteral("rotatedRight");
    static inline const QString TURN_UPSIDE_DOWN = QStringLiteral("upsideDown");
    static inline const QString TURN_UNKNOWN = QStringLiteral("unknown");

    // Imminence of a memory-reclaim hint: collect when a collection is due
    // anyway, or collect now.
    static constexpr double RECLAIM_IF_IMMINENT = 0.75;
    static constexpr double RECLAIM_FULL = 1.0;

    using QObject::QObject;

    virtual QSizeF stageSize() const = 0;
    // ORIENTATION_LANDSCAPE when wider than high, otherwise ORIENTATION_PORTRAIT
    virtual QString orientation() const;
    // ORIENTATION_LANDSCAPE, ORIENTATION_PORTRAIT or ORIENTATION_ANY
    virtual void setOrientationLock(const QString &orientation) = 0;
    virtual QString orientationLock() const = 0;

    // Whether the stage turns with the device at all (false on the desktop).
    virtual bool supportsOrientationChange() const = 0;
    // The stage's turn and the device's physical turn (TURN_*).
    virtual QString stageTurn() const = 0;
    virtual QString deviceTurn() const = 0;
    // Turns the stage; nothing where it cannot turn.
    virtual void setStageTurn(const QString &turn) = 0;

    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    // A window that fills the screen's work area (never on a device stage).
    // Full screen and a new geometry leave it, as the window system does.
    virtual bool isMaximized() const { return false; }
    virtual void setMaximized(bool) {}
    virtual QString quality() const = 0;
    virtual void setQuality(const QString &quality) = 0;

    // Gives the runtime the chance to reclaim memory now (RECLAIM_*).
    virtual void reclaimMemory(double imminence) = 0;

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
    // The stage is about to turn, and has turned (TURN_* values).
    void orientationChanging(const QString &beforeTurn, const QString &afterTurn);
    void orientationChanged(const QString &beforeTurn, const QString &afterTurn);
    void fullScreenChanged(bool fullScreen);
    // The back key (Escape on the desktop) or the menu key; listeners run in
    // turn and any of them may prevent the default action.
    void deviceKeyDown(platform::DeviceKeyEvent *event);
};

} // namespace platform
