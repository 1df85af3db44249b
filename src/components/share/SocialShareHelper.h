#pragma once

#include <QString>

class PageRendererGroup;
class QObject;

// Facebook posts and the copied link, on every device kind, and the
// desktop's mail (a mailto link for the system's mail program).
class SocialShareHelper {
public:
    SocialShareHelper() = delete;

    // "SINGLE__ITEM": the pressed view's link as a feed post;
    // "PAGE__SCREENSHOOT": a photo of the page in view.
    static void shareViaFacebook(const QString &shareModeType, QObject *longClickReference,
                                 PageRendererGroup *pageReanderActual);
    // The pressed view's link as the clipboard's text.
    static void shareViaCopyLink(QObject *longClickReference, PageRendererGroup *pageReanderActual);
    enum class DesktopMail {
        Opened,        // the mail program has the mail
        NothingToSend, // a page screenshot, or a view without a link
        NoMailProgram, // no mail program took the mailto link
    };
    // The pressed view's link in a mail; a mailto link carries no
    // attachment, so a page screenshot is not sent this way.
    [[nodiscard]] static DesktopMail shareViaDesktopMail(const QString &shareModeType, QObject *longClickReference,
                                                         PageRendererGroup *pageReanderActual);

    // what the catalog view says when the desktop has no mail program
    static inline const QString NO_MAIL_PROGRAM = QStringLiteral("No mail program is set up.");
    // short enough for one line of the message popup
    static inline const QString NO_MAIL_PROGRAM_HINT = QStringLiteral("Set up a mail program to send e-mail.");
    static inline const QString POST_NAME = QStringLiteral("QZM Content");
    static inline const QString POST_DESCRIPTION = QStringLiteral("We send this information that may be of interest");
    static inline const QString POST_MESSAGE = QStringLiteral("We want to share this with you.");
};
