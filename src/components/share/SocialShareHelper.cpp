/*
 * Shares a pressed view's link, or a picture of the page, through Facebook, the clipboard or the
 * desktop's mail program. The functions get their link from ShareSubject::of(...).link(), and an
 * empty link ends the share with a log line before anything is sent or replaced. Screenshot mode
 * is decided before the pressed view is examined: Facebook gets the captured image, desktop mail
 * refuses it. Only the desktop mail tells its caller how it went.
 */
#include "components/share/SocialShareHelper.h"

#include "com/Constants.h"
#include "components/share/ShareSubject.h"
#include "platform/Clipboard.h"
#include "platform/FacebookClient.h"
#include "platform/MailLink.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShare)

void SocialShareHelper::shareViaFacebook(const QString &shareModeType, QObject *longClickReference,
                                         PageRendererGroup *pageReanderActual)
{
    platform::FacebookClient &client = platform::FacebookClient::instance();
    // the outcome of a post is not reported
    auto ignored = [](bool, const QJsonObject &) {};
    if (shareModeType == Constants::PAGE__SCREENSHOOT) {
        // The image is handed over in memory, so no screenshot file is written for a post.
        // capturePage has already logged the reason when it is null.
        const QImage image = ShareSubject::capturePage(pageReanderActual);
        if (image.isNull())
            return;
        client.api(QStringLiteral("/me/photos"),
                   {{QStringLiteral("message"), POST_MESSAGE},
                    {QStringLiteral("image"), image},
                    {QStringLiteral("fileName"), QStringLiteral("QZM_CONTENT")}},
                   ignored);
        return;
    }
    const QString link = ShareSubject::of(longClickReference, pageReanderActual).link();
    if (link.isEmpty()) {
        qCWarning(lcShare) << "nothing to post: the pressed view has no link";
        return;
    }
    // The same link is sent as the post's target and as its picture.
    client.api(QStringLiteral("/me/feed"),
               {{QStringLiteral("link"), link},
                {QStringLiteral("name"), POST_NAME},
                {QStringLiteral("description"), POST_DESCRIPTION},
                {QStringLiteral("picture"), link},
                {QStringLiteral("message"), POST_MESSAGE}},
               ignored);
}

void SocialShareHelper::shareViaCopyLink(QObject *longClickReference, PageRendererGroup *pageReanderActual)
{
    // The link is worked out before the clipboard is touched, because clear() below drops what the
    // user had there.
    const QString link = ShareSubject::of(longClickReference, pageReanderActual).link();
    if (link.isEmpty()) {
        // the user's clipboard is not emptied for a view that shares nothing
        qCWarning(lcShare) << "nothing to copy: the pressed view has no link";
        return;
    }
    platform::Clipboard &clipboard = platform::Clipboard::instance();
    clipboard.clear();
    clipboard.setText(link);
}

SocialShareHelper::DesktopMail SocialShareHelper::shareViaDesktopMail(const QString &shareModeType,
                                                                      QObject *longClickReference,
                                                                      PageRendererGroup *pageReanderActual)
{
    // Refused before the link is looked up, so a screenshot request is not quietly answered with a
    // link mail.
    if (shareModeType == Constants::PAGE__SCREENSHOOT) {
        qCWarning(lcShare) << "a desktop mail carries no page screenshot";
        return DesktopMail::NothingToSend;
    }
    const QString link = ShareSubject::of(longClickReference, pageReanderActual).link();
    if (link.isEmpty()) {
        qCWarning(lcShare) << "nothing to mail: the pressed view has no link";
        return DesktopMail::NothingToSend;
    }
    QString error;
    // The recipient is left empty for the user to fill in. The body is plain text with line feeds,
    // unlike the HTML body of the iOS mail, so the link is not escaped as HTML here.
    if (!platform::MailLink::open(QString(), ShareSubject::SUBJECT,
                                  link + QStringLiteral("\n\n") + ShareSubject::CHECK_LINK, &error)) {
        qCWarning(lcShare) << "mail not opened:" << error;
        // Kept apart from NothingToSend so that the caller can tell the user about the mail
        // program rather than about the pressed view.
        return DesktopMail::NoMailProgram;
    }
    return DesktopMail::Opened;
}
