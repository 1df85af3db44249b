#pragma once

#include <QString>

class PageRendererGroup;
class QObject;

// Mail and sharing on Android, through the application's own mail bridge.
class AndroidShareHelper {
public:
    AndroidShareHelper() = delete;

    // The device's mail composer, addressed; attachPath is a "file://" URL or "".
    static void sendSimpleMail(const QString &to, const QString &subject, const QString &body,
                               const QString &attachPath = QString());

    // The pressed item (a "file://" attachment or a link in the body) or,
    // for "PAGE__SCREENSHOOT", a PNG of the page in view, by mail.
    static void shareViaMail(const QString &shareModeType, QObject *longClickReference,
                             PageRendererGroup *pageReanderActual);
    // The pressed item's picture or link, or a PNG of the page in view, to
    // the share sheet.
    static void shareContent(const QString &shareModeType, QObject *longClickReference,
                             PageRendererGroup *pageReanderActual);

    static inline const QString SCREENSHOT_FILE = QStringLiteral("uploadScreen.png");
};
