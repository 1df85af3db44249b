#pragma once

#include "support/fakes/PlatformFakes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Whole contents of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString &path);
// Writes a whole file, creating its folders; false when not all was written.
bool writeFileBytes(const QString &path, const QByteArray &bytes);

// Installs a FoldersFake over a fresh temporary folder for the lifetime of
// the object, so that a test never touches a real home folder.
class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    QString root() const { return m_dir.path(); }
    platform::FoldersFake &folders() { return *m_fake; }

private:
    QTemporaryDir m_dir;
    platform::FoldersFake *m_fake = nullptr;
};
