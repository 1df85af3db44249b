#pragma once

#include <QString>
#include <memory>

namespace platform {
class ExtensionContext;
}

// Bridge to the mail/home native plug-in; made for each use.
class NativeUtilsInterface {
public:
    NativeUtilsInterface();
    ~NativeUtilsInterface();

    // false where the plug-in does not exist
    bool isAvailable() const { return m_context != nullptr; }

    void sendMail(const QString &to, const QString &subject, const QString &body = {}, const QString &attachPath = {});
    void showHome();

private:
    std::unique_ptr<platform::ExtensionContext> m_context;
};
