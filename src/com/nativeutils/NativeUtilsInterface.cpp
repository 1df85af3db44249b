/*
 * Forwards requests to a native plug-in through an extension context that the constructor obtains
 * and the object owns. Without a context the constructor logs a warning, and both calls do
 * nothing.
 */
#include "com/nativeutils/NativeUtilsInterface.h"

#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNativeUtils, "com.nativeutils.NativeUtilsInterface")

NativeUtilsInterface::NativeUtilsInterface()
    : m_context(
        platform::NativeExtensions::instance().createContext(QString::fromUtf8(BuildSettings::pluginNativeUtils)))
{
    if (!m_context)
        qCWarning(lcNativeUtils) << "native plug-in" << BuildSettings::pluginNativeUtils << "is missing";
}

// Defaulted here and not in the header, where ExtensionContext is just declared: unique_ptr needs
// the complete type to delete it.
NativeUtilsInterface::~NativeUtilsInterface() = default;

void NativeUtilsInterface::sendMail(const QString &to, const QString &subject, const QString &body,
                                    const QString &attachPath)
{
    if (m_context)
        m_context->call(QStringLiteral("sendMail"), {to, subject, body, attachPath});
}

void NativeUtilsInterface::showHome()
{
    if (m_context)
        m_context->call(QStringLiteral("showHome"));
}
