/*
 * Passes the player's commands to the native video plug-in through one extension context and turns
 * the plug-in's status reports into events dispatched from the controller. Commands go through
 * call(), which drops them once finalize() has released the context. Reports arrive in onStatus(),
 * where the touch codes become touch events and other codes are passed on as the type of a video
 * event.
 */
#include "extensions/VideoController.h"

#include "com/core/BubblingEvent.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "extensions/events/VideoAndroidExtensionEvent.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcVideoController, "extensions.VideoController")

namespace {
double field(const QString &text)
{
    // Text that is no number gives NaN, which sets it apart from a reported zero.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

std::unique_ptr<VideoController> VideoController::create(QString *error)
{
    auto context =
        platform::NativeExtensions::instance().createContext(QLatin1String(BuildSettings::pluginVideo), QString());
    if (!context) {
        if (error)
            *error = NOT_SUPPORTED;
        return nullptr;
    }
    // The constructor is private and out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<VideoController>(new VideoController(std::move(context)));
}

VideoController::VideoController(std::unique_ptr<platform::ExtensionContext> context) : m_context(std::move(context))
{
    connect(m_context.get(), &platform::ExtensionContext::status, this, &VideoController::onStatus);
}

VideoController::~VideoController() = default;

void VideoController::call(const QString &function, const QVariantList &args)
{
    if (!m_context) {
        qCDebug(lcVideoController) << function << "after finalize";
        return;
    }
    m_context->call(function, args);
}

void VideoController::setPath(const QString &path) { call(QStringLiteral("setPath"), {path}); }

void VideoController::setSize(int x, int y, int width, int height, int applicationDPI, int deviceDPI)
{
    call(QStringLiteral("setSize"), {x, y, width, height, applicationDPI, deviceDPI});
}

void VideoController::open() { call(QStringLiteral("open")); }
void VideoController::play() { call(QStringLiteral("play")); }
void VideoController::stop() { call(QStringLiteral("stop")); }
void VideoController::close() { call(QStringLiteral("close")); }

void VideoController::finalize()
{
    if (!m_context)
        return;
    // Disconnecting first keeps a status emitted during the context's destruction from reaching
    // onStatus().
    disconnect(m_context.get(), nullptr, this, nullptr);
    m_context.reset();
}

void VideoController::onStatus(const QString &code, const QString &level)
{
    const bool down = code == QLatin1String("ACTION_DOWN");
    const bool move = code == QLatin1String("ACTION_MOVE");
    const bool up = code == QLatin1String("ACTION_UP");
    if (!down && !move && !up) {
        VideoAndroidExtensionEvent event(code);
        EventListeners::dispatch(this, event);
        return;
    }
    // generateDouble() stays below 1, so 0.4178 gives 417. The base is kept for the moves and the
    // release that follow, which holds the id of a touch steady.
    if (down)
        m_touchBase = qint32(QRandomGenerator::global()->generateDouble() * 1000);
    // A level with fewer than three fields still yields a touch, at 0,0 with the base as its id.
    double id = 0, x = 0, y = 0;
    const QStringList fields = level.split(QLatin1Char(','));
    if (fields.size() >= 3) {
        id = field(fields.at(0));
        x = field(fields.at(1));
        y = field(fields.at(2));
    }
    // With base 417 a level of "2,10.5,20" gives id 419 at 10.5,20. An id that is no number makes
    // the sum NaN, whose conversion to int is undefined, so 0 is used instead.
    const double touchId = m_touchBase + id;
    const int pointId = std::isfinite(touchId) ? int(touchId) : 0;
    ExtensionTouchEvent event(down   ? ExtensionTouchEvent::TOUCH_BEGIN
                              : move ? ExtensionTouchEvent::TOUCH_MOVE
                                     : ExtensionTouchEvent::TOUCH_END,
                              pointId, x, y);
    EventListeners::dispatch(this, event);
}
