/*
 * Builds mails for the iOS mail composer, from ready text, from a PDF, or from whatever the user
 * pressed on a page. shareViaMail deals with the screenshot mode first; otherwise ShareSubject
 * sorts the pressed view into a kind, and that kind, with the resource type, picks between an
 * attached file and a link. Attached content files go through ShareSubject::localPath, while links
 * are put into the HTML body as text. A path that localPath refuses, or a screenshot that cannot
 * be made or written, ends the share with a log line and no mail.
 */
#include "components/share/IOSShareHelper.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "components/share/ShareSubject.h"
#include "platform/IOSMailComposer.h"
#include "platform/ScreenShot.h"

#include <QDir>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShare)

void IOSShareHelper::sendSimpleMail(const QString &to, const QString &subject, const QString &body)
{
    platform::IOSMailComposer composer;
    composer.sendMail(subject, body, to, QString(), QString());
}

void IOSShareHelper::sendPDFMail(const QString &to, const QString &subject, const QString &body, const QString &pdfPath)
{
    platform::IOSMailComposer composer;
    composer.sendMail(subject, body, to, QString(), QString(),
                      {platform::IOSMailComposer::attachment(pdfPath, QStringLiteral("application/pdf"),
                                                             QStringLiteral("AttachmentFile.pdf"))});
}

namespace {

// Exact, case-sensitive match against a short list: "VIDEO" matches {"VIDEO", "SWF"}, "video" does
// not. An empty type matches neither.
bool isType(const QString &type, std::initializer_list<const char *> types)
{
    for (const char *t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

void fileMail(const QString &contentPath, const QString &mime, const QString &name)
{
    // An empty result means the path was refused, and localPath has already logged why, so the
    // mail is dropped here without a second message.
    const QString local = ShareSubject::localPath(contentPath);
    if (local.isEmpty())
        return;
    platform::IOSMailComposer composer;
    composer.sendMail(ShareSubject::SUBJECT, ShareSubject::CHECK_ATTACHMENT, QString(), QString(), QString(),
                      {platform::IOSMailComposer::attachment(local, mime, name)});
}

void jpegMail(const QString &contentPath)
{
    fileMail(contentPath, QStringLiteral("image/jpeg"), QStringLiteral("AttachmentFile.jpg"));
}

// The body is HTML: the link goes in escaped.
void linkMail(const QString &link)
{
    // Only the link is escaped. The break tags are joined on afterwards, so they still work as
    // markup in the body.
    platform::IOSMailComposer composer;
    composer.sendMail(ShareSubject::SUBJECT,
                      link.toHtmlEscaped() + QStringLiteral(" <br/><br/> ") + ShareSubject::CHECK_LINK, QString(),
                      QString(), QString());
}

} // namespace

void IOSShareHelper::shareViaMail(const QString &shareModeType, QObject *longClickReference,
                                  PageRendererGroup *pageReanderActual)
{
    // The mode is tested before the pressed view is looked at, so a screenshot needs only the page
    // slot and longClickReference is not read.
    if (shareModeType == Constants::PAGE__SCREENSHOOT) {
        const QString folder = ShareSubject::screenshotFolder();
        if (folder.isEmpty())
            return;
        const QImage image = ShareSubject::capturePage(pageReanderActual);
        if (image.isNull())
            return;
        // The file name is fixed, so a new screenshot goes to the same path as the one before. The
        // recipient sees the attachment name given below instead.
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(SCREENSHOT_FILE));
        if (!platform::ScreenShot::instance().writePng(image, path)) {
            qCWarning(lcShare) << "not shared: the page screenshot could not be written to" << path;
            return;
        }
        Public::setFileToNoBackUp(path);
        platform::IOSMailComposer composer;
        composer.sendMail(ShareSubject::SUBJECT, ShareSubject::CHECK_ATTACHMENT, QString(), QString(), QString(),
                          {platform::IOSMailComposer::attachment(path, QStringLiteral("image/png"),
                                                                 QStringLiteral("AttachmentFile.png"))});
        return;
    }
    const ShareSubject s = ShareSubject::of(longClickReference, pageReanderActual);
    const QString type = s.resourceType();
    switch (s.kind) {
    // Both kinds send the picture of the page in view, which ShareSubject::of takes from
    // pageReanderActual and not from the pressed view.
    case ShareSubject::PageSlot:
    case ShareSubject::GoTo:
        jpegMail(s.pageFile);
        return;
    // Pictures and PDFs are attached, HTML items send their own url_mail, and movies go as a
    // server link. A missing resource has an empty type, so it ends in the last branch and the
    // page picture is mailed.
    case ShareSubject::Item:
        if (type == QLatin1String("IMAGE"))
            jpegMail(s.resourceFile());
        else if (type == QLatin1String("PDF"))
            fileMail(s.resourceFile(), QStringLiteral("application/pdf"), QStringLiteral("AttachmentFile.pdf"));
        else if (type == QLatin1String("HTML"))
            linkMail(s.resource ? s.resource->url_mail() : QString());
        else if (isType(type, {"VIDEO", "SWF"}))
            linkMail(ShareSubject::serverLink(s.resourceFile()));
        else
            jpegMail(s.pageFile);
        return;
    case ShareSubject::Slider: {
        // slideShare has already chosen the form: isFile means value is a content path to attach,
        // otherwise value is a finished link.
        const auto slide = s.slideShare();
        slide.isFile ? jpegMail(slide.value) : linkMail(slide.value);
        return;
    }
    case ShareSubject::Other:
        break;
    }
    qCWarning(lcShare) << "nothing to mail: the pressed view shares nothing";
}
