#include "components/share/IOSShareHelper.h"

#include "platform/IOSMailComposer.h"

void IOSShareHelper::sendSimpleMail(const QString &to, const QString &subject, const QString &body)
{
    platform::IOSMailComposer composer;
    composer.sendMail(subject, body, to, QString(), QString());
}

void IOSShareHelper::sendPDFMail(const QString &to, const QString &subject, const QString &body,
                                 const QString &pdfPath)
{
    platform::IOSMailComposer composer;
    composer.sendMail(subject, body, to, QString(), QString(),
                      {platform::IOSMailComposer::attachment(pdfPath, QStringLiteral("application/pdf"),
                                                             QStringLiteral("AttachmentFile.pdf"))});
}
