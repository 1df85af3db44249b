#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

class ExtensionContext;

// The iOS mail-composer plug-in; made for each mail. Where the plug-in does
// not exist (every platform but iOS) a send is logged and dropped.
class IOSMailComposer {
public:
    IOSMailComposer();
    ~IOSMailComposer();

    bool isAvailable() const { return m_context != nullptr; }

    // Calls the plug-in's "sendMail" with subject, body, to, cc and bcc and,
    // when there are attachments, their descriptors as a sixth argument.
    void sendMail(const QString &subject, const QString &body, const QString &to, const QString &cc, const QString &bcc,
                  const QStringList &attachments = {});

    // One attachment as the plug-in takes it: path|mime type|attachment name.
    static QString attachment(const QString &nativePath, const QString &mimeType, const QString &name);

private:
    std::unique_ptr<ExtensionContext> m_context;
};

} // namespace platform
