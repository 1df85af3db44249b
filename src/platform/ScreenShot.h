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

// Records every call; writes the file like the desktop unless told to fail.
class ScreenShotFake : public ScreenShot {
public:
    struct Call {
        QSize size;
        QString path;
    };
    bool fail = false;
    QList<Call> calls;
    [[nodiscard]] bool writePng(const QImage &image, const QString &nativePath) override
    {
        calls << Call{image.size(), nativePath};
        return !fail && ScreenShotDesktop().writePng(image, nativePath);
    }
};

} // namespace platform
