/*
 * Hands a mail to the native composer plug-in over a context requested in the constructor; without
 * that context the constructor logs a warning and sendMail() returns at once.
 */
#include "platform/IOSMailComposer.h"

#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMailComposer, "platform.IOSMailComposer")

namespace platform {

IOSMailComposer::IOSMailComposer()
    : m_context(NativeExtensions::instance().createContext(QString::fromUtf8(BuildSettings::pluginMailComposer)))
{
    if (!m_context)
        qCWarning(lcMailComposer) << "native plug-in" << BuildSettings::pluginMailComposer << "is missing";
}

// Defined here because unique_ptr needs the complete context type to delete it, and the header
// only declares it.
IOSMailComposer::~IOSMailComposer() = default;

void IOSMailComposer::sendMail(const QString &subject, const QString &body, const QString &to, const QString &cc,
                               const QString &bcc, const QStringList &attachments)
{
    if (!m_context)
        return;
    QVariantList args{subject, body, to, cc, bcc};
    // Wrapped in a QVariant the list stays a single argument, so the plug-in gets five arguments
    // or six.
    if (!attachments.isEmpty())
        args << QVariant(attachments);
    m_context->call(QStringLiteral("sendMail"), args);
}

QString IOSMailComposer::attachment(const QString &nativePath, const QString &mimeType, const QString &name)
{
    return nativePath + u'|' + mimeType + u'|' + name;
}

} // namespace platform
