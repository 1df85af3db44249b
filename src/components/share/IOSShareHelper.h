#pragma once

#include <QString>

class PageRendererGroup;
class QObject;

// Mail and sharing on iOS, through the mail-composer plug-in. Note the
// composer's order: subject and body first, the address third.
class IOSShareHelper {
public:
    IOSShareHelper() = delete;

    static void sendSimpleMail(const QString &to, const QString &subject, const QString &body);
    // A mail with the PDF at pdfPath (a native path) attached as "AttachmentFile.pdf".
    static void sendPDFMail(const QString &to, const QString &subject, const QString &body, const QString &pdfPath);

    // The pressed item (a JPEG or PDF attachment, or a link in the body) or,
    // for "PAGE__SCREENSHOOT", a PNG of the page in view, by the composer.
    static void shareViaMail(const QString &shareModeType, QObject *longClickReference,
                             PageRendererGroup *pageReanderActual);

    static inline const QString SCREENSHOT_FILE = QStringLiteral("uploadScreen");
};
