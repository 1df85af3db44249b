/*
 * Drives a native video view through a bridge object that lives from show() until its close
 * report. show() creates and configures the bridge and listens to it; the open report starts
 * playback, touches are passed on, and the close report ends in closed(), which tells the
 * element's listeners before release() lets the bridge go. remove() only starts that closing path,
 * whereas the destructor closes and releases in one go.
 */
#include "components/VideoAndroidExtensionVisualElement.h"

#include "com/core/BubblingEvent.h"
#include "extensions/VideoController.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "extensions/events/VideoAndroidExtensionEvent.h"

#include <QLoggingCategory>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcVideoAndroidElement, "components.VideoAndroidExtensionVisualElement")

namespace {
const QStringList &bridgeTypes()
{
    static const QStringList types{ExtensionTouchEvent::TOUCH_BEGIN, ExtensionTouchEvent::TOUCH_MOVE,
                                   ExtensionTouchEvent::TOUCH_END, VideoAndroidExtensionEvent::VIDEO_OPEN,
                                   VideoAndroidExtensionEvent::VIDEO_CLOSE};
    return types;
}
} // namespace

VideoAndroidExtensionVisualElement::VideoAndroidExtensionVisualElement(QGraphicsItem *parent) : PageComponent(parent) {}

VideoAndroidExtensionVisualElement::~VideoAndroidExtensionVisualElement()
{
    // a native view still open goes with its element
    if (m_bridge) {
        // If close() reports back at once, closed() has already released the bridge, and the
        // release() below returns at its null check.
        m_bridge->close();
        release();
    }
}

QString VideoAndroidExtensionVisualElement::cutSource(const QString &source)
{
    const qsizetype at = source.indexOf(QLatin1String("Qorvane/uploads"));
    return at < 0 ? source : source.mid(at);
}

// Converting a double outside the int range is undefined in C++, so the limits are tested before
// the cast. 12.9 gives 12, -12.9 gives -12 and 3e9 gives 2147483647; NaN and the infinities give
// 0.
int VideoAndroidExtensionVisualElement::cut(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (t <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return int(t);
}

void VideoAndroidExtensionVisualElement::setSource(const QString &source) { m_source = cutSource(source); }
void VideoAndroidExtensionVisualElement::setVideoX(double v) { m_videoX = cut(v); }
void VideoAndroidExtensionVisualElement::setVideoY(double v) { m_videoY = cut(v); }
void VideoAndroidExtensionVisualElement::setVideoWidth(double v) { m_videoWidth = cut(v); }
void VideoAndroidExtensionVisualElement::setVideoHeight(double v) { m_videoHeight = cut(v); }

void VideoAndroidExtensionVisualElement::show()
{
    qCDebug(lcVideoAndroidElement).noquote() << "Showing video: " + m_source;
    // a bridge still waiting for its close report is let go first
    if (m_bridge)
        release();
    QString error;
    m_bridge = VideoController::create(&error);
    // Without a bridge the reason is logged and the element stays idle; a later show() tries
    // again.
    if (!m_bridge) {
        qCWarning(lcVideoAndroidElement).noquote() << error;
        return;
    }
    VideoController *bridge = m_bridge.get();
    // The listeners are in place before open(), so a report raised during that call is not missed.
    for (const QString &type : bridgeTypes()) {
        EventListeners::listen(bridge, type, this, [this, type](BubblingEvent &e) {
            if (type == VideoAndroidExtensionEvent::VIDEO_OPEN) {
                qCDebug(lcVideoAndroidElement) << "Video playing";
                if (m_bridge)
                    m_bridge->play();
            } else if (type == VideoAndroidExtensionEvent::VIDEO_CLOSE) {
                closed();
            } else if (auto *touch = dynamic_cast<ExtensionTouchEvent *>(&e)) {
                // A fresh event is dispatched, since the received one belongs to the bridge's own
                // dispatch; type, touch point and local coordinates carry over unchanged.
                ExtensionTouchEvent copy(touch->type(), touch->touchPointID, touch->localX, touch->localY);
                EventListeners::dispatch(this, copy);
            }
        });
    }
    // Path and rectangle are handed over before open().
    bridge->setPath(m_source);
    bridge->setSize(m_videoX, m_videoY, m_videoWidth, m_videoHeight, applicationDPI, deviceDPI);
    bridge->open();
}

void VideoAndroidExtensionVisualElement::remove(bool)
{
    if (!m_bridge)
        return;
    qCDebug(lcVideoAndroidElement) << "Video removed";
    // The bridge is kept here, because its close report is what leads to closed() and the release.
    m_bridge->close();
}

void VideoAndroidExtensionVisualElement::closed()
{
    qCDebug(lcVideoAndroidElement) << "Video finalized";
    // the listeners still find the element with its bridge
    VideoAndroidExtensionEvent event(VideoAndroidExtensionEvent::VIDEO_CLOSE);
    EventListeners::dispatch(this, event);
    release();
}

void VideoAndroidExtensionVisualElement::release()
{
    if (!m_bridge)
        return;
    // Moving the bridge out first leaves the member null, so a nested call returns at the check
    // above.
    std::unique_ptr<VideoController> bridge = std::move(m_bridge);
    // Unlistening comes before finalize(), so reports raised by it no longer reach this element.
    for (const QString &type : bridgeTypes())
        EventListeners::unlisten(bridge.get(), type, this);
    bridge->finalize();
    // the report that brought us here is still being delivered by the bridge
    bridge.release()->deleteLater();
}
