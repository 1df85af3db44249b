/*
 * Writes images as PNG files through a replaceable process-wide writer, created on first use. The
 * image is encoded in memory before the target is opened, so a failed encoding leaves the disk
 * untouched.
 */
#include "platform/ScreenShot.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcScreenShot, "platform.ScreenShot")

namespace platform {

namespace {
std::unique_ptr<ScreenShot> &slot()
{
    static std::unique_ptr<ScreenShot> s;
    return s;
}
} // namespace

ScreenShot &ScreenShot::instance()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<ScreenShotDesktop>();
    return *s;
}

void ScreenShot::install(std::unique_ptr<ScreenShot> screenShot) { slot() = std::move(screenShot); }

bool ScreenShotDesktop::writePng(const QImage &image, const QString &nativePath)
{
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    QSaveFile file(nativePath);
    // The bytes go to a temporary file that takes the target's name only in commit(), so after a
    // short write an earlier file is still whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcScreenShot) << "cannot write" << nativePath << file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
