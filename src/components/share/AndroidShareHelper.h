#pragma once

#include <QString>

// Mail and sharing on Android, through the application's own mail bridge.
class AndroidShareHelper {
public:
    AndroidShareHelper() = delete;

    // The device's mail composer, addressed; attachPath is a "file://" URL or "".
    static void sendSimpleMail(const QString &to, const QString &subject, const QString &body,
                               const QString &attachPath = QString());
};
