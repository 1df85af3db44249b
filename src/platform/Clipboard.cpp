/*
 * Gives the program one replaceable clipboard, made on first use over QClipboard, whose calls log
 * a warning and have no effect without a graphical application.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcClipboard, "platform.Clipboard")

namespace platform {

namespace {
std::unique_ptr<Clipboard> &slot()
{
    static std::unique_ptr<Clipboard> clipboard;
    return clipboard;
}

QClipboard *system()
{
    // The cast gives null for a plain QCoreApplication as well as for no application at all.
    QClipboard *c = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                  : nullptr;
    if (!c)
        qCWarning(lcClipboard) << "no clipboard without a graphical application";
    return c;
}
} // namespace

Clipboard &Clipboard::instance()
{
    auto &c = slot();
    if (!c)
        c = std::make_unique<ClipboardDesktop>();
    return *c;
}

// The previous clipboard is destroyed here, so a reference from instance() must not be held across
// this call. After a null the next instance() builds the desktop one again.
void Clipboard::install(std::unique_ptr<Clipboard> clipboard) { slot() = std::move(clipboard); }

void ClipboardDesktop::clear()
{
    if (QClipboard *c = system())
        c->clear();
}

void ClipboardDesktop::setText(const QString &text)
{
    if (QClipboard *c = system())
        c->setText(text);
}

QString ClipboardDesktop::text() const
{
    QClipboard *c = system();
    return c ? c->text() : QString();
}

} // namespace platform
