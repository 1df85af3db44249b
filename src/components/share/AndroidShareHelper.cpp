#include "components/share/AndroidShareHelper.h"

#include "com/nativeutils/NativeUtilsInterface.h"

void AndroidShareHelper::sendSimpleMail(const QString &to, const QString &subject, const QString &body,
                                        const QString &attachPath)
{
    NativeUtilsInterface bridge;
    bridge.sendMail(to, subject, body, attachPath);
}
