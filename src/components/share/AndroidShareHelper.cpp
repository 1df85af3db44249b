/*
 * Sends the pressed content, or a screenshot of the page, by mail or through the platform's share
 * sheet. Both entry points handle the screenshot mode first; otherwise they let ShareSubject work
 * out what was pressed and choose by its kind and resource type between a file and a link. The
 * small helpers turn a content path into a local file and prepare links before anything is handed
 * to the platform.
 */
#include "components/share/AndroidShareHelper.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/nativeutils/NativeUtilsInterface.h"
#include "components/share/ShareSubject.h"
#include "platform/ShareSheet.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShare)

void AndroidShareHelper::sendSimpleMail(const QString &to, const QString &subject, const QString &body,
                                        const QString &attachPath)
{
    NativeUtilsInterface bridge;
    bridge.sendMail(to, subject, body, attachPath);
}

namespace {

// The comparison is exact, including case, and an empty type matches none of the names used here.
bool isType(const QString &type, std::initializer_list<const char *> types)
{
    for (const char *t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

// A mail with the file of a content path attached; nothing when the path
// leaves the product folder.
void attachmentMail(const QString &contentPath)
{
    const QString local = ShareSubject::localPath(contentPath);
    if (local.isEmpty())
        return;
    AndroidShareHelper::sendSimpleMail(QString(), ShareSubject::SUBJECT, ShareSubject::CHECK_ATTACHMENT,
                                       QStringLiteral("file://") + local);
}

// The body is the prepared link, a blank line and the note about the link. The empty last argument
// means that no file is attached.
void linkMail(const QString &link)
{
    AndroidShareHelper::sendSimpleMail(QString(), ShareSubject::SUBJECT,
                                       Public::prepareLink(link) + QStringLiteral("\n\n") + ShareSubject::CHECK_LINK,
                                       QString());
}

void shareImage(const QString &contentPath)
{
    // Gives an empty path when the content path leaves the product folder; nothing is shared then.
    const QString local = ShareSubject::localPath(contentPath);
    if (!local.isEmpty())
        platform::ShareSheet::instance().shareImage(local, ShareSubject::SUBJECT);
}

void shareText(const QString &link)
{
    // The note goes first, then the prepared link, and the subject last.
    platform::ShareSheet::instance().shareText(ShareSubject::CHECK_LINK, Public::prepareLink(link),
                                               ShareSubject::SUBJECT);
}

} // namespace

// Mail can carry files, so an item of type "PDF" is attached here, while shareContent() sends a
// server link for it.
void AndroidShareHelper::shareViaMail(const QString &shareModeType, QObject *longClickReference,
                                      PageRendererGroup *pageReanderActual)
{
    // Handled before the pressed view is looked at, since a screenshot needs only the page. If no
    // file could be written, no mail is sent.
    if (shareModeType == Constants::PAGE__SCREENSHOOT) {
        const QString path = ShareSubject::writePageScreenshot(pageReanderActual, SCREENSHOT_FILE);
        if (!path.isEmpty())
            sendSimpleMail(QString(), ShareSubject::SUBJECT, ShareSubject::CHECK_ATTACHMENT,
                           QStringLiteral("file://") + path);
        return;
    }
    const ShareSubject s = ShareSubject::of(longClickReference, pageReanderActual);
    const QString type = s.resourceType();
    // Each case that shares something returns, so the warning below the switch is reached only
    // when there is nothing to mail. Items of a type not named here fall back to the file of their
    // page.
    switch (s.kind) {
    case ShareSubject::PageSlot:
    case ShareSubject::GoTo:
        attachmentMail(s.pageFile);
        return;
    case ShareSubject::Item:
        if (isType(type, {"IMAGE", "PDF"}))
            attachmentMail(s.resourceFile());
        else if (type == QLatin1String("HTML"))
            linkMail(s.resource ? s.resource->url_mail() : QString());
        else if (isType(type, {"VIDEO", "SWF"}))
            linkMail(ShareSubject::serverLink(s.resourceFile()));
        else
            attachmentMail(s.pageFile);
        return;
    case ShareSubject::Slider: {
        // The slide itself tells whether its value is a content path or a link, and the two need
        // different helpers.
        const auto slide = s.slideShare();
        slide.isFile ? attachmentMail(slide.value) : linkMail(slide.value);
        return;
    }
    case ShareSubject::Other:
        break;
    }
    qCWarning(lcShare) << "nothing to mail: the pressed view shares nothing";
}

// Follows the same steps as shareViaMail(), but the share sheet is given only images or text. An
// "IMAGE" item goes out as a picture; "PDF", "VIDEO" and "SWF" become a link to the server, and
// "HTML" uses the mail address of its resource.
void AndroidShareHelper::shareContent(const QString &shareModeType, QObject *longClickReference,
                                      PageRendererGroup *pageReanderActual)
{
    if (shareModeType == Constants::PAGE__SCREENSHOOT) {
        // An empty path means that the screenshot was not written, and the share sheet stays
        // closed.
        const QString path = ShareSubject::writePageScreenshot(pageReanderActual, SCREENSHOT_FILE);
        if (!path.isEmpty())
            platform::ShareSheet::instance().shareImage(path, ShareSubject::SUBJECT);
        return;
    }
    const ShareSubject s = ShareSubject::of(longClickReference, pageReanderActual);
    const QString type = s.resourceType();
    switch (s.kind) {
    case ShareSubject::PageSlot:
    case ShareSubject::GoTo:
        shareImage(s.pageFile);
        return;
    case ShareSubject::Item:
        if (type == QLatin1String("IMAGE"))
            shareImage(s.resourceFile());
        else if (type == QLatin1String("HTML"))
            shareText(s.resource ? s.resource->url_mail() : QString());
        else if (isType(type, {"PDF", "VIDEO", "SWF"}))
            shareText(ShareSubject::serverLink(s.resourceFile()));
        else
            shareImage(s.pageFile);
        return;
    case ShareSubject::Slider: {
        // A file value is shared as an image, any other value as a link.
        const auto slide = s.slideShare();
        slide.isFile ? shareImage(slide.value) : shareText(slide.value);
        return;
    }
    case ShareSubject::Other:
        break;
    }
    // Reached for the kind Other, which has neither a file nor a link to offer.
    qCWarning(lcShare) << "nothing to share: the pressed view shares nothing";
}
