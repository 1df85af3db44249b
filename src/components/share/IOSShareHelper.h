#pragma once

#include <QString>

// Mail and sharing on iOS, through the mail-composer plug-in. Note the
// composer's order: subject and body first, the address third.
class IOSShareHelper {
public:
    IOSShareHelper() = delete;

    static void sendSimpleMail(const QString &to, const QString &subject, const QString &body);
    // A mail with the PDF at pdfPath (a native path) attached as "AttachmentFile.pdf".
    static void sendPDFMail(const QString &to, const QString &subject, const QString &body,
                            const QString &pdfPath);
};
