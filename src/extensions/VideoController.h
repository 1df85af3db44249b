#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace platform {
class ExtensionContext;
}

// The bridge to the native video plug-in: sends its calls and dispatches its
// status codes as VideoAndroidExtensionEvents from itself; the touch reports
// "ACTION_DOWN", "ACTION_MOVE" and "ACTION_UP" (level "id,x,y") become
// bubbling ExtensionTouchEvents whose id is the touch base plus the reported
// id; each "ACTION_DOWN" draws a new base from 0 to 999.
class VideoController : public QObject {
    Q_OBJECT
public:
    static inline const QString NOT_SUPPORTED =
        QStringLiteral("Video native extension is not supported on this platform.");

    // A bridge over a new context of the plug-in; null, with error set, when
    // the plug-in does not exist here.
    static std::unique_ptr<VideoController> create(QString *error = nullptr);
    ~VideoController() override;

    void setPath(const QString &path);
    void setSize(int x, int y, int width, int height, int applicationDPI, int deviceDPI);
    void open();
    void play();
    void stop();
    void close();
    // Stops listening, disposes of the context; no call is sent after it.
    void finalize();

    bool hasContext() const { return bool(m_context); }
    int touchBase() const { return m_touchBase; }

private:
    explicit VideoController(std::unique_ptr<platform::ExtensionContext> context);
    void call(const QString &function, const QVariantList &args = {});
    void onStatus(const QString &code, const QString &level);

    std::unique_ptr<platform::ExtensionContext> m_context;
    qint32 m_touchBase = 0;
};
