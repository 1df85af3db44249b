/*
 * Reports the desktop's screen, system and build data through one replaceable instance made on
 * first use, reading the primary screen anew at each call that needs it.
 */
#include "platform/DeviceFacts.h"

#include "qzm_build_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace platform {

namespace {
std::unique_ptr<DeviceFacts> &slot()
{
    static std::unique_ptr<DeviceFacts> facts;
    return facts;
}

QScreen *primary()
{
    // Null without a graphical application or without a screen, so each caller checks the result.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
} // namespace

DeviceFacts &DeviceFacts::instance()
{
    auto &f = slot();
    if (!f)
        f = std::make_unique<DeviceFactsDesktop>();
    return *f;
}

void DeviceFacts::install(std::unique_ptr<DeviceFacts> facts) { slot() = std::move(facts); }

QString DeviceFactsDesktop::kind() const { return QStringLiteral("OS_DESKTOP"); }

QString DeviceFactsDesktop::manufacturer() const
{
    // The desktop player classifies as the Windows desktop kind on every desktop system.
    return QSysInfo::prettyProductName() + QStringLiteral(" desktop (WINDOWS class)");
}

int DeviceFactsDesktop::deviceDpi() const
{
    QScreen *s = primary();
    // The cast drops the fraction: 96.9 becomes 96.
    return s ? int(s->physicalDotsPerInch()) : 0;
}

int DeviceFactsDesktop::applicationDpi() const
{
    QScreen *s = primary();
    return s ? int(s->logicalDotsPerInch()) : 0;
}

QSize DeviceFactsDesktop::screenResolution() const
{
    QScreen *s = primary();
    // A default QSize is invalid, -1 by -1, which sets an unknown resolution apart from a real
    // one.
    if (!s)
        return {};
    // The geometry is in device-independent pixels: 1280x720 at a ratio of 1.5 gives 1920x1080
    // real pixels.
    return s->geometry().size() * s->devicePixelRatio();
}

QString DeviceFactsDesktop::appVersion() const { return QString::fromUtf8(BuildSettings::appVersion); }

QString DeviceFactsDesktop::appId() const { return QString::fromUtf8(BuildSettings::appId); }

} // namespace platform
