#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// The Android share sheet: hands a picture file or a text to the apps that
// take it.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual bool isAvailable() const = 0;
    // the picture at nativePath, with a title
    virtual void shareImage(const QString &nativePath, const QString &title) = 0;
    // three texts: a message, a link and a title, in this order
    virtual void shareText(const QString &message, const QString &link, const QString &title) = 0;

    // The installed share sheet; the native plug-in's on first use.
    static ShareSheet &instance();
    static void install(std::unique_ptr<ShareSheet> sheet);
};

// The share-sheet plug-in through the native extension layer; where it does
// not exist (every platform but Android) a share is logged and dropped.
class ShareSheetNative : public ShareSheet {
public:
    bool isAvailable() const override;
    void shareImage(const QString &nativePath, const QString &title) override;
    void shareText(const QString &message, const QString &link, const QString &title) override;
};

} // namespace platform
