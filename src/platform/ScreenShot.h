#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

namespace platform {

// The iOS screenshot plug-in: writes a bitmap as a PNG file at a native path.
class ScreenShot {
public:
    virtual ~ScreenShot() = default;
    // false when the file could not be written
    [[nodiscard]] virtual bool writePng(const QImage &image, const QString &nativePath) = 0;

    // The installed writer; the desktop's on first use.
    static ScreenShot &instance();
    static void install(std::unique_ptr<ScreenShot> screenShot);
};

// PNG through Qt's encoder, written atomically.
class ScreenShotDesktop : public ScreenShot {
public:
    [[nodiscard]] bool writePng(const QImage &image, const QString &nativePath) override;
};

} // namespace platform
