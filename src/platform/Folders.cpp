/*
 * Supplies the player's storage, documents and program folders through one replaceable instance,
 * made on first use, that asks Qt for the path at each call.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
std::unique_ptr<Folders> &slot()
{
    static std::unique_ptr<Folders> folders;
    return folders;
}
} // namespace

Folders &Folders::instance()
{
    auto &f = slot();
    if (!f)
        f = std::make_unique<FoldersDesktop>();
    return *f;
}

void Folders::install(std::unique_ptr<Folders> folders) { slot() = std::move(folders); }

QString FoldersDesktop::applicationStorage() const
{
    // The path contains the application name, so a call before the name is set gives another
    // folder. The folder need not exist yet.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString FoldersDesktop::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString FoldersDesktop::applicationFolder() const { return QCoreApplication::applicationDirPath(); }

} // namespace platform
