/*
 * Hands out contexts for native plug-ins through one replaceable process-wide object, which
 * instance() creates when none is installed. The desktop implementation knows a single plug-in id,
 * whose calls it logs and answers with an invalid QVariant; other ids get nullptr.
 */
#include "platform/NativeExtensions.h"

#include "qzm_build_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNativeExtensions, "platform.NativeExtensions")

namespace platform {

namespace {
std::unique_ptr<NativeExtensions> &slot()
{
    static std::unique_ptr<NativeExtensions> ext;
    return ext;
}

class SilentContext : public ExtensionContext {
public:
    using ExtensionContext::ExtensionContext;
    QVariant call(const QString &function, const QVariantList &) override
    {
        qCDebug(lcNativeExtensions) << extensionId() << function << "is not supported on the desktop";
        return {};
    }
};
} // namespace

NativeExtensions &NativeExtensions::instance()
{
    auto &e = slot();
    if (!e)
        e = std::make_unique<NativeExtensionsDesktop>();
    return *e;
}

// Destroys the previous object, so references taken from instance() before must not be used again.
// After a nullptr the next instance() builds the desktop one.
void NativeExtensions::install(std::unique_ptr<NativeExtensions> extensions) { slot() = std::move(extensions); }

std::unique_ptr<ExtensionContext> NativeExtensionsDesktop::createContext(const QString &extensionId, const QString &)
{
    if (extensionId == QLatin1String(BuildSettings::pluginNativeUtils))
        return std::make_unique<SilentContext>(extensionId);
    return nullptr;
}

} // namespace platform
