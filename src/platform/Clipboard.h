#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// The system clipboard, as plain text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;

    // The installed clipboard; the system's on first use.
    static Clipboard &instance();
    static void install(std::unique_ptr<Clipboard> clipboard);
};

// QClipboard of the running application.
class ClipboardDesktop : public Clipboard {
public:
    void clear() override;
    void setText(const QString &text) override;
    QString text() const override;
};

} // namespace platform
