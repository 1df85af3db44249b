/*
 * Passes share requests to the native share plug-in by function name. ShareSheetNative keeps no
 * context of its own: each request asks NativeExtensions for a new one, calls it and drops it. The
 * sheet is a replaceable process-wide object, created on first use.
 */
#include "platform/ShareSheet.h"

#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShareSheet, "platform.ShareSheet")

namespace platform {

namespace {
std::unique_ptr<ShareSheet> &slot()
{
    static std::unique_ptr<ShareSheet> sheet;
    return sheet;
}

void callPlugin(const QString &function, const QVariantList &args)
{
    auto context = NativeExtensions::instance().createContext(QString::fromUtf8(BuildSettings::pluginShareSheet));
    if (!context) {
        qCWarning(lcShareSheet) << "native plug-in" << BuildSettings::pluginShareSheet << "is missing";
        return;
    }
    // The answer is dropped, so callers learn nothing of the outcome. The context is destroyed on
    // return.
    context->call(function, args);
}
} // namespace

ShareSheet &ShareSheet::instance()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<ShareSheetNative>();
    return *s;
}

void ShareSheet::install(std::unique_ptr<ShareSheet> sheet) { slot() = std::move(sheet); }

bool ShareSheetNative::isAvailable() const
{
    // Asks by creating a context and discarding it, so the result follows whichever
    // NativeExtensions is installed at that moment.
    return NativeExtensions::instance().createContext(QString::fromUtf8(BuildSettings::pluginShareSheet)) != nullptr;
}

void ShareSheetNative::shareImage(const QString &nativePath, const QString &title)
{
    callPlugin(QStringLiteral("shareImage"), {nativePath, title});
}

void ShareSheetNative::shareText(const QString &message, const QString &link, const QString &title)
{
    // Arguments go by position: message, link, title.
    callPlugin(QStringLiteral("shareText"), {message, link, title});
}

} // namespace platform
